/*
 * Measures the written size of a document or of a tidied copy, and turns bytes into download
 * seconds.
 */
#include "optimize/size_report.h"

#include "common/stream.h"
#include "gif/animation_edits.h"
#include "gif/gif_image.h"

namespace avuz {

std::size_t EncodedSize(TGIFImage& image) {
  CountingStream bytes;
  image.SaveToStream(bytes);
  return std::size_t(bytes.Size());
}

std::size_t SavedSize(const TGIFImage& image) {
  TGIFImage copy;
  copy.Assign(&image);
  NormaliseAnimation(copy, false, 0);
  return EncodedSize(copy);
}

double DownloadSeconds(double bytes, double kilobitsPerSecond) {
  // A rate of zero or below gives 0 instead of dividing.
  if (kilobitsPerSecond <= 0)
    return 0;
  return bytes * 8 / (kilobitsPerSecond * 1000);
}

} // namespace avuz
