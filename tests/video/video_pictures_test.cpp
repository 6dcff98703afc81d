/*
 * Tests that the first frame of generated AVI files and generated lossless JPEG files decode to
 * the expected pixels and formats, and that bad input raises GIF errors with exact messages. Each
 * test writes files into a temporary folder through the fixture's Path helper, reads them back
 * through the video picture readers, and compares the result with the source picture. Corrupted
 * variants are made by patching bytes of a valid file in place.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/avi_fixtures.h"
#include "support/expect_gif_error.h"
#include "support/temp_folder.h"
#include "video/video_pictures.h"

namespace avuz {
namespace {

using test::AviRecipe;

// Each test gets its own temporary folder from the base fixture, so file names can repeat across
// tests.
class VideoPicturesTest : public test::TempFolderTest {};

// ASSERT stops at the first mismatch, so a wrong size never leads to reading pixels out of range.
void ExpectSamePicture(const Bitmap& actual, const Bitmap& expected) {
  ASSERT_EQ(actual.Width(), expected.Width());
  ASSERT_EQ(actual.Height(), expected.Height());
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x)
      ASSERT_EQ(actual.Pixel(x, y), expected.Pixel(x, y)) << "at " << x << "," << y;
}

// The default recipe gives a direct-colour clip, while pal8 must keep both the palette and the raw
// indices rather than expanding them to colours.
TEST_F(VideoPicturesTest, FirstVideoFrameIs24BitsOr8BitsWithThePalette) {
  AviRecipe direct;
  test::WriteTestAvi(Path("direct.avi"), direct);
  const Bitmap picture = ReadFirstVideoFrame(Path("direct.avi"));
  EXPECT_EQ(picture.Format(), PixelFormat::Bits24);
  ExpectSamePicture(picture, test::AviSourcePicture(direct, 0));

  AviRecipe indexed;
  indexed.pixelFormat = "pal8";
  test::WriteTestAvi(Path("indexed.avi"), indexed);
  const Bitmap palettePicture = ReadFirstVideoFrame(Path("indexed.avi"));
  EXPECT_EQ(palettePicture.Format(), PixelFormat::Bits8);
  EXPECT_EQ(palettePicture.ColorTable(), test::AviTestPalette());
  const Bitmap source = test::AviSourcePicture(indexed, 0);
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x)
      ASSERT_EQ(palettePicture.RawPixel(x, y), source.RawPixel(x, y));
}

// Only the header is patched, so the refusal must come from the stated size before any frame data
// is read.
TEST_F(VideoPicturesTest, FirstVideoFrameRefusesHugePicturesBeforeDecoding) {
  test::WriteTestAvi(Path("clip.avi"), AviRecipe{});
  std::vector<std::uint8_t> file = test::ReadFileBytes(Path("clip.avi"));
  const std::size_t format = test::ChunkDataOffset(file, "strf");
  // These are the width and height fields of the bitmap header in the stream format chunk. The
  // negative height still reports 100000, so the limit is checked on its magnitude.
  test::Put32(file, format + 4, 100000);
  test::Put32(file, format + 8, std::uint32_t(-100000));
  test::WriteFileBytes(Path("huge.avi"), file);
  EXPECT_GIF_ERROR(ReadFirstVideoFrame(Path("huge.avi")),
                   "Picture too large (100000 x 100000 pixels; at most 100 megapixels can be opened)");
  EXPECT_GIF_ERROR(ReadFirstVideoFrame(Path("missing.avi")), "Failed to open AVI file");
}

TEST_F(VideoPicturesTest, LosslessJpegDecodesExactly) {
  // Every pixel different, so that a lossy path or a flipped one shows.
  Bitmap picture(37, 21, PixelFormat::Bits24);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 37; ++x)
      picture.SetPixel(x, y, RGB(x * 7, y * 12, (x * y) & 255));
  ASSERT_NO_FATAL_FAILURE(test::WriteLosslessJpeg(Path("picture.ljp"), picture));
  const Bitmap decoded = ReadLosslessJpeg(Path("picture.ljp"));
  EXPECT_EQ(decoded.Format(), PixelFormat::Bits24);
  ExpectSamePicture(decoded, picture);
}

TEST_F(VideoPicturesTest, LosslessJpegFailuresAreGIFErrors) {
  Bitmap picture(8, 8, PixelFormat::Bits24);
  ASSERT_NO_FATAL_FAILURE(test::WriteLosslessJpeg(Path("picture.ljp"), picture));
  const std::vector<std::uint8_t> original = test::ReadFileBytes(Path("picture.ljp"));
  std::vector<std::uint8_t> file = original;
  // The start-of-frame header: its height and width fields claim 60000 x 60000.
  const std::uint8_t lossless[] = {0xFF, 0xC3};
  // The offset of the lossless start-of-frame marker. If it is missing, the result equals the file
  // size and the next assertion fails.
  const std::size_t frame = std::size_t(std::search(file.begin(), file.end(), lossless, lossless + 2) - file.begin());
  // Requires that the four size bytes after the marker lie inside the file.
  ASSERT_LT(frame + 9, file.size());
  // After the marker come two length bytes and one precision byte. Offsets 5 and 6 hold the height
  // and 7 and 8 the width, each set to 0xEA60.
  file[frame + 5] = file[frame + 7] = 0xEA;
  file[frame + 6] = file[frame + 8] = 0x60;
  test::WriteFileBytes(Path("huge.ljp"), file);
  EXPECT_GIF_ERROR(ReadLosslessJpeg(Path("huge.ljp")),
                   "Picture too large (60000 x 60000 pixels; at most 100 megapixels can be opened)");

  // The cut ends just before the marker, so no frame header is ever read and the size stays 0 x 0.
  test::WriteFileBytes(Path("cut.ljp"), std::vector<std::uint8_t>(file.begin(), file.begin() + std::ptrdiff_t(frame)));
  EXPECT_GIF_ERROR(ReadLosslessJpeg(Path("cut.ljp")), "Picture has no pixels (0 x 0)");
  // This keeps the original marker plus its 17-byte header, so the picture is sized correctly but
  // has no scan data to decode.
  test::WriteFileBytes(Path("no-scan.ljp"),
                       std::vector<std::uint8_t>(original.begin(), original.begin() + std::ptrdiff_t(frame) + 19));
  EXPECT_GIF_ERROR(ReadLosslessJpeg(Path("no-scan.ljp")),
                   "Failed to decode lossless JPEG picture " + Path("no-scan.ljp"));
  test::WriteFileBytes(Path("text.ljp"), {'t', 'e', 'x', 't'});
  EXPECT_GIF_ERROR(ReadLosslessJpeg(Path("text.ljp")), "Not a JPEG file: " + Path("text.ljp"));
  EXPECT_GIF_ERROR(ReadLosslessJpeg(Path("missing.ljp")), "Cannot open " + Path("missing.ljp"));
}

} // namespace
} // namespace avuz
