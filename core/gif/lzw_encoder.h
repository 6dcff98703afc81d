#pragma once

#include <cstdint>

namespace avuz {

class Stream;

// Writes one image block's pixel data: the initial code size byte, the LZW
// codes in data sub-blocks of at most 255 bytes, and the block terminator.
// pixels may be null (or the size zero): then only the end code is written.
// Throws GIFException "Color not in color table" for a pixel at or above
// colorLimit; what was written before stays in the stream.
void EncodeLzwPixels(Stream& out, int initialCodeSize, int colorLimit, const std::uint8_t* pixels,
                     std::uint32_t width, std::uint32_t height, bool interlaced);

} // namespace avuz
