#include "optimize/size_report.h"

#include "common/stream.h"
#include "gif/gif_image.h"

namespace avuz {

std::size_t EncodedSize(TGIFImage& image) {
  CountingStream bytes;
  image.SaveToStream(bytes);
  return std::size_t(bytes.Size());
}

double DownloadSeconds(double bytes, double kilobitsPerSecond) {
  if (kilobitsPerSecond <= 0)
    return 0;
  return bytes * 8 / (kilobitsPerSecond * 1000);
}

} // namespace avuz
