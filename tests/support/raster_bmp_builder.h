#pragma once

#include <cstdint>
#include <vector>

#include "raster/palette.h"

namespace avuz::test {

// The fields of a BMP file to build by hand; the offsets and sizes follow
// from them unless set.
struct BmpFields {
  int headerSize = 40; // 12, 40, 52, 56, 108 or 124
  int width = 0;
  int height = 0; // negative: rows stored top-down
  int bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  std::vector<std::uint32_t> masks = {}; // red, green, blue: after a 40-byte header, else inside it
  Palette table = {};
  std::vector<std::uint8_t> pixels = {}; // as stored, rows padded by the caller
};

std::vector<std::uint8_t> BuildBmp(const BmpFields& fields);

} // namespace avuz::test
