#pragma once

#include <cstdint>
#include <vector>

#include "support/picture_fixtures.h"

namespace avuz::test {

// Formats the image library reads but cannot write, put together by hand
// from their file layouts.

// An icon with one 24-bit image, bottom-up, and its mask of see-through
// pixels (one flag per pixel, row by row from the top).
std::vector<std::uint8_t> IconBytes(const TestPicture& picture, const std::vector<bool>& masked);
// A Utah RLE picture: three 8-bit channels sent as literal runs, bottom row
// first.
std::vector<std::uint8_t> UtahRleBytes(const TestPicture& picture);
// A WordPerfect graphic holding one 8-bit bitmap with the picture's colours
// as its colour map.
std::vector<std::uint8_t> WpgBytes(const TestPicture& picture);
// A placeable Windows metafile, WIDTH x HEIGHT units at 72 units per inch:
// the left half filled with LEFT, the right half with RIGHT, no outlines.
std::vector<std::uint8_t> WmfBytes(int width, int height, TColor left, TColor right);

} // namespace avuz::test
