#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/bitmap.h"

namespace avuz {

struct JpegOptions {
  // 1 (smallest) to 100 (best).
  int quality = 50;
  bool grayscale = false;
  // Scans that show a coarse picture first while a page loads.
  bool progressive = false;
};

// A baseline (or progressive) JFIF file of the picture, any pixel format.
std::vector<std::uint8_t> EncodeJpeg(const Bitmap& picture, const JpegOptions& options);
void WriteJpegFile(const std::string& path, const Bitmap& picture, const JpegOptions& options);

} // namespace avuz
