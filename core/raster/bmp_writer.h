#pragma once

#include <cstdint>
#include <vector>

#include "raster/bitmap.h"

namespace avuz {

// Writes a bottom-up BMP file without compression. 1, 4, 8, 24 and 32-bit
// bitmaps keep their format (indexed ones with their colour table); 15 and
// 16-bit bitmaps are written as 24 bits and the device format as 32 bits.
std::vector<std::uint8_t> WriteBmp(const Bitmap& bitmap);

} // namespace avuz
