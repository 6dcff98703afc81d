/*
 * Tests for recognising picture files by extension and for decoding their bytes into a Bitmap.
 * PictureTypeIndex maps a path to a table index, PictureCoder gives that index's coder name, and
 * DecodePicture decodes bytes under a coder. Test pictures are made by helpers that encode a
 * TestPicture under a coder name. SameColors compares the result pixel by pixel, with a tolerance
 * summed over the three channels. Any bad or oversized input must throw a GIFException whose
 * message is not empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/gif_exception.h"
#include "imaging/picture_decoder.h"
#include "imaging/picture_types.h"
#include "support/hand_made_pictures.h"
#include "support/picture_fixtures.h"

namespace avuz {
namespace {

using test::EncodePicture;
using test::TestPicture;

TEST(PictureTypeIndex, RecognisesTheTableAndNothingElse) {
  // The expected index is each extension's position in this table, 0 to 18.
  const char* const table[] = {".gif", ".jpg", ".bmp", ".jif", ".dcx", ".ico", ".pbm", ".pcx", ".ljp", ".pgm",
                               ".pic", ".png", ".ppm", ".rle", ".tga", ".tif", ".wmf", ".wpg", ".avi"};
  for (int i = 0; i < 19; ++i)
    EXPECT_EQ(PictureTypeIndex(std::string("/p/a.b/name") + table[i]), i) << table[i];
  EXPECT_EQ(PictureTypeIndex("/p/WALK.BMP"), kPictureBmp);
  EXPECT_EQ(PictureTypeIndex("photo.JpG"), kPictureJpeg);
  // Only extensions that appear exactly in the table are recognised, whatever their case. ".jpeg"
  // and ".tiff" are not; neither is a dotted folder name nor a bare ".gif" with nothing before it.
  for (const char* other : {"photo.jpeg", "drawing.emf", "noextension", "/p/dir.gif/file", "archive.tiff", ".gif"})
    EXPECT_EQ(PictureTypeIndex(other), kPictureUnrecognised) << other;
}

// Sums the absolute channel differences, giving a range of 0 to 765. For example, (255, 0, 0)
// against (200, 10, 0) gives 55 + 10 = 65.
int ChannelDistance(TColor a, TColor b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

// Every pixel within tolerance (summed over the channels) of the picture's.
::testing::AssertionResult SameColors(const Bitmap& decoded, const TestPicture& picture, int tolerance) {
  // Returns an AssertionResult so a failure names the size, or the first pixel that differs, and
  // stops there.
  if (decoded.Width() != picture.width || decoded.Height() != picture.height)
    return ::testing::AssertionFailure() << "size " << decoded.Width() << " x " << decoded.Height();
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (ChannelDistance(decoded.Pixel(x, y), picture.At(x, y)) > tolerance)
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << decoded.Pixel(x, y)
                                             << " not " << picture.At(x, y);
  return ::testing::AssertionSuccess();
}

TEST(PictureDecoder, LosslessFormatsGiveEightBitsWithExactlyTheirColours) {
  const TestPicture picture = test::FewColorPicture();
  for (const char* extension : {".png", ".ppm", ".pcx", ".dcx", ".tga", ".tif", ".pic"}) {
    SCOPED_TRACE(extension);
    // The coder name is found through the type index, the same route a file name takes.
    const std::string coder = PictureCoder(PictureTypeIndex(std::string("a") + extension));
    const Bitmap decoded = DecodePicture(EncodePicture(picture, coder), coder);
    EXPECT_EQ(decoded.Format(), PixelFormat::Bits8);
    // An eight-bit table of at most five entries, and tolerance 0: lossless formats must keep the
    // few colours exactly.
    EXPECT_LE(decoded.ColorTable().size(), 5u);
    EXPECT_TRUE(SameColors(decoded, picture, 0));
    EXPECT_FALSE(decoded.Transparent());
  }
}

TEST(PictureDecoder, GreyAndBlackAndWhiteFormats) {
  // Four grey levels; copying the list onto itself gives the 8 colours a 4 x 2 picture needs.
  TestPicture grey{4, 2, {RGB(0, 0, 0), RGB(85, 85, 85), RGB(170, 170, 170), RGB(255, 255, 255)}, {}};
  grey.colors.insert(grey.colors.end(), grey.colors.begin(), grey.colors.end());
  grey.alpha.assign(8, 255);
  // Encoded as PGM but decoded under the single "PNM" coder; PBM below takes the same route.
  const Bitmap pgm = DecodePicture(EncodePicture(grey, "PGM"), "PNM");
  EXPECT_EQ(pgm.Format(), PixelFormat::Bits8);
  EXPECT_TRUE(SameColors(pgm, grey, 0));

  TestPicture mono{3, 1, {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)}, {255, 255, 255}};
  EXPECT_TRUE(SameColors(DecodePicture(EncodePicture(mono, "PBM"), "PNM"), mono, 0));
}

TEST(PictureDecoder, PhotographsStayTrueColour) {
  const TestPicture picture = test::ManyColorPicture();
  for (const char* coder : {"JPEG", "PNG"}) {
    SCOPED_TRACE(coder);
    const Bitmap decoded = DecodePicture(EncodePicture(picture, coder), coder);
    EXPECT_EQ(decoded.Format(), PixelFormat::Bits24);
    // PNG must match exactly. JPEG may differ by up to 24, summed over the channels.
    EXPECT_TRUE(SameColors(decoded, picture, std::string(coder) == "PNG" ? 0 : 24));
  }
}

TEST(PictureDecoder, CmykAndGreyJpegsShowTheirColours) {
  const TestPicture picture = test::FewColorPicture(32, 32);
  const Bitmap cmyk = DecodePicture(EncodePicture(picture, "JPEG", {"CMYK", false}), "JPEG");
  // JPEG blurs the band edges: look at the middle of each band.
  EXPECT_LT(ChannelDistance(cmyk.Pixel(16, 4), RGB(255, 0, 0)), 90);
  EXPECT_LT(ChannelDistance(cmyk.Pixel(16, 12), RGB(0, 160, 0)), 90);
  EXPECT_LT(ChannelDistance(cmyk.Pixel(16, 20), RGB(0, 0, 255)), 90);

  const Bitmap grey = DecodePicture(EncodePicture(picture, "JPEG", {"Gray", false}), "JPEG");
  for (int y : {4, 12, 20}) {
    const TColor color = grey.Pixel(16, y);
    // A grey JPEG must come out with three equal channels at each band.
    EXPECT_EQ(GetRValue(color), GetGValue(color));
    EXPECT_EQ(GetGValue(color), GetBValue(color));
  }
  // Red is darker than green in grey.
  EXPECT_LT(GetRValue(grey.Pixel(16, 20)), GetRValue(grey.Pixel(16, 12)));
}

TEST(PictureDecoder, JpegOrientationTagTurnsThePicture) {
  // Red band on top; orientation 6 means "turn 90 degrees clockwise to view".
  const TestPicture picture = test::FewColorPicture(32, 16);
  const auto jpeg = EncodePicture(picture, "JPEG");
  const Bitmap upright = DecodePicture(test::WithExifOrientation(jpeg, 1), "JPEG");
  EXPECT_EQ(upright.Width(), 32);
  const Bitmap turned = DecodePicture(test::WithExifOrientation(jpeg, 6), "JPEG");
  // Orientation 6 swaps the dimensions: the 32 x 16 picture becomes 16 x 32.
  ASSERT_EQ(turned.Width(), 16);
  ASSERT_EQ(turned.Height(), 32);
  // The red band is now the right-hand column.
  EXPECT_LT(ChannelDistance(turned.Pixel(15, 16), RGB(255, 0, 0)), 60);
  // Column 0 must be far from red, more than 200 away, so the picture really turned and did not
  // keep red everywhere.
  EXPECT_GT(ChannelDistance(turned.Pixel(0, 16), RGB(255, 0, 0)), 200);
}

TEST(PictureDecoder, AlphaBecomesAnUnusedTransparentColour) {
  const TestPicture picture = test::HalfTransparentPicture();
  for (const char* coder : {"PNG", "TGA"}) {
    SCOPED_TRACE(coder);
    const Bitmap decoded = DecodePicture(EncodePicture(picture, coder, {"", true}), coder);
    ASSERT_TRUE(decoded.Transparent());
    const TColor clear = decoded.TransparentColor();
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        // The left half of the picture is see-through and must show the transparent colour.
        if (x < picture.width / 2)
          EXPECT_EQ(decoded.Pixel(x, y), clear) << x << "," << y;
        else
          EXPECT_EQ(decoded.Pixel(x, y), picture.At(x, y)) << x << "," << y;
        // The transparent colour is one no pixel of the source uses, so opaque pixels can never be
        // confused with it.
        EXPECT_NE(picture.At(x, y), clear);
      }
  }
}

TEST(PictureDecoder, IconsGiveTheirColoursAndMask) {
  const TestPicture picture = test::FewColorPicture();
  // Starts all false, so the first icon has no masked pixel.
  std::vector<bool> masked(std::size_t(picture.width * picture.height));
  const std::string coder = PictureCoder(PictureTypeIndex("a.ico"));
  const Bitmap opaque = DecodePicture(test::IconBytes(picture, masked), coder);
  EXPECT_EQ(opaque.Format(), PixelFormat::Bits8);
  EXPECT_TRUE(SameColors(opaque, picture, 0));
  EXPECT_FALSE(opaque.Transparent());

  // Masks only the first and last pixel; pixel (1, 0) beside them must keep its colour.
  masked[0] = masked[std::size_t(picture.width * picture.height - 1)] = true;
  const Bitmap holed = DecodePicture(test::IconBytes(picture, masked), coder);
  ASSERT_TRUE(holed.Transparent());
  EXPECT_EQ(holed.Pixel(0, 0), holed.TransparentColor());
  EXPECT_EQ(holed.Pixel(picture.width - 1, picture.height - 1), holed.TransparentColor());
  EXPECT_EQ(holed.Pixel(1, 0), picture.At(1, 0));
}

TEST(PictureDecoder, HandMadeRleAndWordPerfectPicturesKeepTheirColours) {
  const TestPicture picture = test::FewColorPicture(15, 12);
  const struct {
    const char* extension;
    std::vector<std::uint8_t> bytes;
  } cases[] = {{"a.rle", test::UtahRleBytes(picture)}, {"a.wpg", test::WpgBytes(picture)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    const Bitmap decoded = DecodePicture(c.bytes, PictureCoder(PictureTypeIndex(c.extension)));
    EXPECT_EQ(decoded.Format(), PixelFormat::Bits8);
    EXPECT_TRUE(SameColors(decoded, picture, 0));
    EXPECT_FALSE(decoded.Transparent());
  }
}

TEST(PictureDecoder, MetafilesAreDrawnAtTheirSize) {
  const TColor red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  const Bitmap drawn = DecodePicture(test::WmfBytes(40, 20, red, blue), PictureCoder(PictureTypeIndex("a.wmf")));
  ASSERT_EQ(drawn.Width(), 40);
  ASSERT_EQ(drawn.Height(), 20);
  // Points on the left and right of the drawing, at (5, 10) and (34, 10), must come out exactly
  // red and blue.
  EXPECT_EQ(drawn.Pixel(5, 10), red);
  EXPECT_EQ(drawn.Pixel(34, 10), blue);
}

TEST(PictureDecoder, BadInputIsRefusedWithAReason) {
  const auto png = EncodePicture(test::ManyColorPicture(), "PNG");
  const auto jpeg = EncodePicture(test::ManyColorPicture(), "JPEG");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* coder;
  };
  const std::string text = "This is not a picture at all, only some words.\n";
  // Cases cover data cut in half, text under two coders, no bytes at all, and JPEG bytes given to
  // the PNG coder.
  const Case cases[] = {
      {"truncated PNG", {png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)}, "PNG"},
      {"truncated JPEG", {jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2)}, "JPEG"},
      {"text named PNG", {text.begin(), text.end()}, "PNG"},
      {"text named TGA", {text.begin(), text.end()}, "TGA"},
      {"empty", {}, "JPEG"},
      {"JPEG named PNG", jpeg, "PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DecodePicture(c.bytes, c.coder);
      // Reached only if decoding returned. Any exception other than GIFException escapes the test
      // and fails it too.
      ADD_FAILURE() << "decoded";
    } catch (const GIFException& error) {
      EXPECT_NE(std::string(error.what()), "");
    }
  }
}

TEST(PictureDecoder, HugeClaimsAreRefusedBeforeDecoding) {
  try {
    // The header claims a 100000 x 100000 picture; the refusal must come from the size check, with
    // its own message prefix.
    DecodePicture(test::PngHeaderClaiming(100000, 100000), "PNG");
    FAIL() << "decoded";
  } catch (const GIFException& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("Picture too large (")) << error.what();
  }
}

} // namespace
} // namespace avuz
