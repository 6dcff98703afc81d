// Picture decoding through the image library must end in a picture or a
// GIFException, whatever the bytes. The first byte picks the coder; a
// picture that was decoded must be consistent: within the size limit, and
// an 8-bit picture's indices inside its table.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "common/gif_exception.h"
#include "imaging/picture_decoder.h"
#include "raster/picture_limits.h"
#include "imaging/picture_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1)
    return 0;
  static const int kTypes[] = {1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  const int type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
  avuz::Bitmap picture;
  try {
    picture = avuz::DecodePicture(std::span<const std::uint8_t>(data + 1, size - 1), avuz::PictureCoder(type));
  } catch (const avuz::GIFException&) {
    return 0;
  }
  if (picture.Empty() || std::int64_t(picture.Width()) * picture.Height() > avuz::kMaxPicturePixels)
    std::abort();
  if (picture.Format() == avuz::PixelFormat::Bits8) {
    const std::size_t colors = picture.ColorTable().size();
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x)
        if (picture.ScanLine(y)[x] >= colors)
          std::abort();
  } else if (picture.Format() != avuz::PixelFormat::Bits24) {
    std::abort();
  }
  return 0;
}
