#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "raster/bitmap.h"

namespace avuz {

// The 40-byte header of a device-independent bitmap, as AVI format blocks
// and decoded video frames carry it (little-endian on disk and in memory).
struct BitmapInfoHeader {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  // Positive: rows stored bottom-up; negative: top-down.
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

inline constexpr std::size_t kBitmapInfoHeaderSize = 40;
inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiBitFields = 3;

// The header at the start of bytes, which must hold at least 40 of them.
BitmapInfoHeader ReadInfoHeader(std::span<const std::uint8_t> bytes);
void WriteInfoHeader(const BitmapInfoHeader& header, std::uint8_t* out);

// Bytes of the colour table that follows the header: four per entry up to
// 8 bits per pixel (biClrUsed entries, or all 2^bits when it is 0), the
// three channel masks of bit fields, else none.
std::size_t DibColorTableBytes(const BitmapInfoHeader& header);

// An uncompressed packed DIB of 8 or 24 bits per pixel (header, colour
// table, rows) as a bitmap with its rows upright, however they were stored.
// Throws GIFException when the bytes do not hold what the header claims.
Bitmap PackedDibToBitmap(std::span<const std::uint8_t> dib);

// Palette video keeps the colours of its format block: they are copied over
// the first entries of an indexed frame's colour table (at most as many as
// it holds), whatever the decoder left there.
void OverlayFormatColors(std::span<std::uint8_t> frame, std::span<const std::uint8_t> format);

} // namespace avuz
