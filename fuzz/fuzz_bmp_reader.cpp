// BMP reading must end in a picture or a BmpError, whatever the bytes; a
// picture that was read must survive writing and reading back unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "raster/bmp_reader.h"
#include "raster/bmp_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  avuz::Bitmap bitmap;
  try {
    bitmap = avuz::ReadBmp(std::span<const std::uint8_t>(data, size));
  } catch (const avuz::BmpError&) {
    return 0;
  }
  // The round trip is checked on small pictures only, to keep the runs fast.
  if (std::int64_t(bitmap.Width()) * bitmap.Height() > 65536)
    return 0;
  const avuz::Bitmap again = avuz::ReadBmp(avuz::WriteBmp(bitmap));
  if (again.Width() != bitmap.Width() || again.Height() != bitmap.Height())
    std::abort();
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (again.Pixel(x, y) != bitmap.Pixel(x, y))
        std::abort();
  return 0;
}
