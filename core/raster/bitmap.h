#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/color_value.h"
#include "raster/palette.h"
#include "raster/pixel_format.h"

namespace avuz {

// A raster picture in memory: rows top-down, each padded to a multiple of
// 4 bytes, an optional colour table for the indexed formats, and a
// transparent mode in which pixels of one colour are not drawn.
class Bitmap {
public:
  Bitmap() = default;
  // A bitmap cleared to zero (black, or colour table entry 0). Indexed
  // formats start with a default table: black and white, the 16 display
  // colours, or the halftone palette.
  Bitmap(int width, int height, PixelFormat format);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  PixelFormat Format() const { return format_; }
  std::size_t Stride() const { return stride_; }

  // Keeps the format and table; the content is cleared.
  void SetSize(int width, int height);
  // Converts the pixels in place. To an indexed format the current table is
  // kept when it fits, otherwise the format's default table is taken, and
  // each colour becomes its nearest table entry.
  void SetPixelFormat(PixelFormat format);

  std::uint8_t* ScanLine(int y) { return pixels_.data() + std::size_t(y) * stride_; }
  const std::uint8_t* ScanLine(int y) const { return pixels_.data() + std::size_t(y) * stride_; }

  const Palette& ColorTable() const { return table_; }
  // Entries beyond the format's capacity are dropped; direct-colour formats
  // keep no table.
  void SetColorTable(Palette table);

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent) { transparent_ = transparent; }
  TColor TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(TColor color) { transparentColor_ = ColorToRGB(color); }

  // Colour access by coordinates inside the bitmap. Writing to an indexed
  // bitmap stores the nearest table entry.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);
  // The stored value: the table index of indexed formats, else the colour.
  std::uint32_t RawPixel(int x, int y) const;
  void SetRawPixel(int x, int y, std::uint32_t value);

  // The rows without their padding, taken out without a copy; the bitmap is
  // left empty. Formats of whole bytes per pixel only.
  std::vector<std::uint8_t> ReleasePackedRows();

  // Nearest colour table entry by squared distance, lowest index on ties.
  int NearestIndex(TColor color) const;

private:
  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::Device;
  std::size_t stride_ = 0;
  std::vector<std::uint8_t> pixels_;
  Palette table_;
  bool transparent_ = false;
  TColor transparentColor_ = 0;
};

// Bytes of one row of this width and format, padded to 4 bytes.
std::size_t RowStride(int width, PixelFormat format);

} // namespace avuz
