#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/bitmap.h"

namespace avuz {

// How hard the writer compresses: the library's default, or fast (zlib
// level 1 and the one-pass "sub" filter: many frames written quickly, at
// some cost in size).
enum class PngEffort { Default, Fast };

// A PNG file of a 32-bit bitmap whose fourth byte is alpha; without alpha
// the picture is written as RGB.
std::vector<std::uint8_t> EncodePng(const Bitmap& picture, bool withAlpha, PngEffort effort = PngEffort::Default);
void WritePngFile(const std::string& path, const Bitmap& picture, bool withAlpha,
                  PngEffort effort = PngEffort::Default);

} // namespace avuz
