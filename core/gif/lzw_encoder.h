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

// While one lives, EncodeLzwPixels on this thread writes, per frame, the
// smallest data among LzwClearRule's candidates instead of the standard
// encoding. Only the optimizer writes so; every other save stays standard.
class SmallestLzwEncoding {
public:
  SmallestLzwEncoding();
  ~SmallestLzwEncoding();
  SmallestLzwEncoding(const SmallestLzwEncoding&) = delete;
  SmallestLzwEncoding& operator=(const SmallestLzwEncoding&) = delete;
};

} // namespace avuz
