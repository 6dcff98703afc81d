#pragma once

#include <cstdint>

namespace avuz {

class Stream;

// How pixel data is written: the standard way, which saving a document
// writes byte for byte, or as small as the encoder can: the code size only
// as wide as the frame's highest pixel needs, and the smaller of the
// standard parse and a flexible one, which may emit a shorter string than
// the longest known where the next string then reaches further. Every
// decoder reads both; only the optimizer writes the smallest.
enum class LzwEncoding { Standard, Smallest };

// The code size the smallest encoding writes pixels no higher than highest
// with, where the standard one writes initialCodeSize.
int NarrowedCodeSize(int initialCodeSize, int highest);

// Writes one image block's pixel data: the initial code size byte, the LZW
// codes in data sub-blocks of at most 255 bytes, and the block terminator.
// pixels may be null (or the size zero): then only the end code is written.
// Throws GIFException "Color not in color table" for a pixel at or above
// colorLimit; what was written before stays in the stream.
void EncodeLzwPixels(Stream& out, int initialCodeSize, int colorLimit, const std::uint8_t* pixels,
                     std::uint32_t width, std::uint32_t height, bool interlaced,
                     LzwEncoding encoding = LzwEncoding::Standard);

} // namespace avuz
