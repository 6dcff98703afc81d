/*
 * Throws GIFException for a zero or negative side or for more pixels than kMaxPicturePixels.
 */
#include "raster/picture_limits.h"

#include "common/gif_exception.h"

#include <string>

namespace avuz {

void CheckPictureSize(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0)
    throw GIFException("Picture has no pixels (" + std::to_string(width) + " x " +
                       std::to_string(height) + ")");
  // Dividing instead of multiplying keeps huge sides from overflowing; at a height of 10 000 the
  // widest allowed is 10 000.
  if (width > kMaxPicturePixels / height)
    throw GIFException("Picture too large (" + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels; at most " + std::to_string(kMaxPicturePixels / 1'000'000) +
                       " megapixels can be opened)");
}

} // namespace avuz
