#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/bitmap.h"

namespace avuz {

// A PNG file of a 32-bit bitmap whose fourth byte is alpha; without alpha
// the picture is written as RGB.
std::vector<std::uint8_t> EncodePng(const Bitmap& picture, bool withAlpha);
void WritePngFile(const std::string& path, const Bitmap& picture, bool withAlpha);

} // namespace avuz
