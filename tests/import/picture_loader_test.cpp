#include <gtest/gtest.h>

#include <algorithm>

#include "common/stream.h"
#include "imaging/picture_types.h"
#include "import/picture_loader.h"
#include "raster/bmp_writer.h"
#include "support/temp_folder.h"

namespace avuz {
namespace {

class PictureLoaderTest : public test::TempFolderTest {};

// A ramp of count colours, one row each, apart enough to stay apart in 16
// bits.
Bitmap Ramp(int count, PixelFormat format) {
  const int step = std::max(1, 255 / (count - 1));
  Bitmap ramp(3, count, PixelFormat::Bits24);
  for (int y = 0; y < count; ++y) {
    const std::uint8_t level = std::uint8_t(y * step % 256);
    for (int x = 0; x < 3; ++x)
      ramp.SetPixel(x, y, RGB(level, std::uint8_t(y / 256 * 128), std::uint8_t(255 - level)));
  }
  ramp.SetPixelFormat(format);
  return ramp;
}

// Our BMP reader's pictures of few colours keep them exactly, as the image
// library's do: a gradient was reduced to 32 of its 209 colours.
TEST_F(PictureLoaderTest, DirectColourBmpsOfFewColoursKeepExactlyTheirColours) {
  struct Case {
    int colors;
    PixelFormat format;
    PixelFormat read;
  };
  const Case cases[] = {{209, PixelFormat::Bits24, PixelFormat::Bits8},
                        {256, PixelFormat::Bits32, PixelFormat::Bits8},
                        {257, PixelFormat::Bits24, PixelFormat::Bits24},
                        {20, PixelFormat::Bits16, PixelFormat::Bits8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colors << " colours at " << int(c.format));
    const Bitmap written = Ramp(c.colors, c.format);
    const std::string path = Path("ramp.bmp");
    WriteFileAtomically(path, WriteBmp(written));
    const Bitmap read = ReadPictureFile(path, kPictureBmp);
    EXPECT_EQ(read.Format(), c.read);
    if (c.read == PixelFormat::Bits8) {
      EXPECT_EQ(read.ColorTable().size(), std::size_t(c.colors));
    }
    for (int y = 0; y < c.colors; ++y)
      ASSERT_EQ(read.Pixel(1, y), written.Pixel(1, y)) << "row " << y;
  }
}

} // namespace
} // namespace avuz
