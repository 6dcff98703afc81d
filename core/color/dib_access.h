#pragma once

#include <cstdint>

#include "raster/bitmap.h"
#include "raster/palette.h"

namespace avuz {

// Row access to a bitmap in one pixel format.
class TDIB {
public:
  TDIB(const TDIB&) = delete;
  TDIB& operator=(const TDIB&) = delete;

  PixelFormat Format() const { return format_; }

protected:
  TDIB(Bitmap& bitmap, PixelFormat format) : bitmap_(bitmap), format_(format) {}
  ~TDIB() = default;

  Bitmap& bitmap_;
  PixelFormat format_;
};

// Reads the rows of a bitmap after switching it, in place, to the requested
// format: the caller's bitmap stays converted. At 24 bits each pixel is
// blue, green, red.
class TDIBReader : public TDIB {
public:
  TDIBReader(Bitmap& bitmap, PixelFormat format);

  const std::uint8_t* Row(int row) const { return bitmap_.ScanLine(row); }
  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }
};

// Builds an 8 or 24-bit picture row by row and hands it to the target
// bitmap. At 8 bits the colour table has 256 entries: the palette's colours
// first, the rest black. The pixel memory is allocated on the first row
// access; HandOver moves the finished picture into the target, after which
// the writer holds no pixels.
class TDIBWriter : public TDIB {
public:
  TDIBWriter(Bitmap& target, PixelFormat format, int width, int height, const Palette& palette);

  std::uint8_t* Row(int row);
  void HandOver();

private:
  void Allocate();

  int width_;
  int height_;
  Palette table_;
  Bitmap pixels_;
  bool allocated_ = false;
  bool handedOver_ = false;
};

} // namespace avuz
