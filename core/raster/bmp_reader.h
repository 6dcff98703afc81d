#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "raster/bitmap.h"

namespace avuz {

// A BMP file that cannot be read: malformed, truncated, unsupported or
// beyond the reader's limits.
class BmpError : public std::runtime_error {
public:
  explicit BmpError(const std::string& reason) : std::runtime_error("Invalid BMP file: " + reason) {}
};

// Largest width or height accepted, and largest pixel count: a hostile
// header must not make us allocate what no real picture needs.
constexpr int kBmpMaxDimension = 32768;
constexpr std::int64_t kBmpMaxPixels = std::int64_t(1) << 26;

// Reads a BMP file: 1, 4 and 8 bits with colour tables (also RLE8 and RLE4),
// 16 and 32 bits with or without bit fields, 24 bits, bottom-up or top-down.
// Indexed files keep their indices and table; 16-bit files with the usual
// 5-5-5 or 5-6-5 masks and 32-bit files with the usual masks keep their
// format, other masks are converted to 24 or 32 bits.
Bitmap ReadBmp(std::span<const std::uint8_t> file);

} // namespace avuz
