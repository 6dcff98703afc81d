/*
 * Checks ReduceBitmapColors end to end on tiny pictures. For each palette method it checks the
 * 256-entry colour table and the index chosen for every pixel, and it checks that a transparent
 * colour is kept out of an optimised palette. It also covers the 24-bit copy that pmNone answers,
 * right-to-left matching on odd rows, and the empty results given for unknown methods, styles or
 * palettes. Last come the error messages for bad sizes and depths, and for a TDIBWriter used after
 * HandOver.
 */
#include <gtest/gtest.h>

#include "color/dib_access.h"
#include "color/fixed_palettes.h"
#include "color/reduce_colors.h"
#include "support/expect_gif_error.h"

namespace avuz {
namespace {

// One row: black, white, grey 128, grey 192, in a 32-bit bitmap.
Bitmap GreyRow() {
  // A 32-bit source shows which methods convert their argument in place to 24 bits and which leave
  // it alone.
  Bitmap bitmap(4, 1, PixelFormat::Bits32);
  const TColor colors[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(128, 128, 128), RGB(192, 192, 192)};
  for (int x = 0; x < 4; ++x)
    bitmap.SetPixel(x, 0, colors[x]);
  return bitmap;
}

// Reads raw pixel values in scan order, which for an 8-bit result are palette indices.
std::vector<int> IndicesOf(const Bitmap& bitmap) {
  std::vector<int> indices;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      indices.push_back(int(bitmap.RawPixel(x, y)));
  return indices;
}

TEST(ReduceBitmapColors, EveryPaletteMethodEndToEnd) {
  const Palette custom{{255, 255, 255, 0}, {0, 0, 0, 0}};
  struct Case {
    TPaletteMethod method;
    Palette palette; // expected leading table entries
    std::vector<int> indices;
  };
  // Three bits allow eight entries. In octree order black (all bits 0) comes first, then 128, 192,
  // 255, whose top bits all fall in the last octant. The four spare entries repeat black and so
  // compare as zero.
  Palette optimized{{0, 0, 0, 0}, {128, 128, 128, 0}, {192, 192, 192, 0}, {255, 255, 255, 0}};
  optimized.resize(8, PaletteEntry{});
  const Case cases[] = {
      {pmWindows20, MakeWindows20Palette(), {0, 19, 12, 7}},
      {pmWindowsHalftone, MakeHalftonePalette(), {0, 225, 236, 7}},
      {pmWindowsGray4, MakeWindowsGrayPalette(), {0, 3, 1, 2}},
      {pmMonochrome, MakeMonochromePalette(), {0, 1, 1, 1}},
      {pmGrayScale256, MakeGrayPalette(), {0, 255, 128, 192}},
      {pmNetscape216, MakeNetscapePalette(), {0, 215, 86, 129}},
      // Octree order; the spare entries repeat black.
      {pmOptimized, optimized, {0, 3, 1, 2}},
      // Black and grey 192 are found first among the system colours.
      {pmOptimizedWindows, {}, {0, 13, 11, 7}},
      {pmCustomPalette, custom, {1, 0, 0, 0}},
  };
  // Every case passes &custom, but only pmCustomPalette's expected table matches it.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.method));
    Bitmap source = GreyRow();
    const Bitmap result = ReduceBitmapColors(source, c.method, dsNearest, 3, &custom);
    // Each method shown here leaves the source converted to 24 bits; pmNone is checked separately
    // below.
    EXPECT_EQ(source.Format(), PixelFormat::Bits24);
    ASSERT_EQ(result.Format(), PixelFormat::Bits8);
    // The table always has 256 entries; past the expected ones it must read zero.
    ASSERT_EQ(result.ColorTable().size(), 256u);
    for (std::size_t i = 0; i < c.palette.size(); ++i)
      EXPECT_EQ(EntryColor(result.ColorTable()[i]), EntryColor(c.palette[i])) << i;
    // pmOptimizedWindows has no expected entries and its table is full of colours, so it is left
    // out of the zero check.
    for (std::size_t i = c.palette.size(); i < 256 && c.method != pmOptimizedWindows; ++i)
      EXPECT_EQ(EntryColor(result.ColorTable()[i]), 0u) << i;
    EXPECT_EQ(IndicesOf(result), c.indices);
  }
}

// The colour that stands for see-through pixels is no colour of the
// picture: it takes no place in an optimised palette and pulls no colour
// toward itself, however many pixels it fills.
TEST(ReduceBitmapColors, TheTransparentColourStaysOutOfAnOptimisedPalette) {
  const TColor clear = RGB(0, 0, 0);
  const TColor shown[] = {RGB(8, 8, 8),   RGB(16, 16, 16),  RGB(40, 20, 0),  RGB(90, 60, 10),
                          RGB(120, 0, 0), RGB(200, 180, 0), RGB(0, 70, 140), RGB(250, 250, 250)};
  Bitmap source(16, 8, PixelFormat::Bits24);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      source.SetPixel(x, y, x < 8 ? clear : shown[y]);
  source.SetTransparent(true);
  source.SetTransparentColor(clear);
  // Eight shown colours fill a 3-bit limit of eight entries only if black takes none. Under
  // Floyd-Steinberg the exact result also requires that the clear half passes no error into the
  // shown half.
  for (const TDitherStyle style : {dsNearest, dsFloydSteinberg}) {
    SCOPED_TRACE(int(style));
    // Each style works on its own copy, since the call takes the bitmap by reference and may
    // change it.
    Bitmap copy = source;
    const Bitmap result = ReduceBitmapColors(copy, pmOptimized, style, 3);
    for (int y = 0; y < 8; ++y)
      for (int x = 8; x < 16; ++x)
        ASSERT_EQ(result.Pixel(x, y), shown[y]) << x << "," << y;
  }
}

TEST(ReduceBitmapColors, NoneAnswersA24BitCopy) {
  Bitmap source = GreyRow();
  const Bitmap result = ReduceBitmapColors(source, pmNone, dsFloydSteinberg, 8);
  // Unlike the other methods, pmNone leaves the source at 32 bits.
  EXPECT_EQ(source.Format(), PixelFormat::Bits32);
  ASSERT_EQ(result.Format(), PixelFormat::Bits24);
  for (int x = 0; x < 4; ++x)
    EXPECT_EQ(result.Pixel(x, 0), source.Pixel(x, 0));
}

TEST(ReduceBitmapColors, OnePixelCubePicture) {
  Bitmap source(1, 1, PixelFormat::Bits24);
  source.SetPixel(0, 0, RGB(250, 100, 2));
  const Bitmap result = ReduceBitmapColors(source, pmNetscape216, dsFloydSteinberg, 8);
  ASSERT_EQ(result.Width(), 1);
  ASSERT_EQ(result.Height(), 1);
  // A lone pixel carries no prior error: 250, 100 and 2 fall on levels 4, 2 and 0, giving 4 * 36 +
  // 2 * 6 + 0 = 156.
  EXPECT_EQ(result.RawPixel(0, 0), 4u * 36 + 2 * 6 + 0);
  const Palette cube = MakeNetscapePalette();
  ASSERT_EQ(result.ColorTable().size(), 256u);
  for (std::size_t i = 0; i < 256; ++i)
    EXPECT_EQ(EntryColor(result.ColorTable()[i]), i < 216 ? EntryColor(cube[i]) : 0u) << i;
}

TEST(ReduceBitmapColors, SecondRowIsWalkedRightToLeft) {
  // (104,0,0) and (111,0,0) share a cell that no entry owns; the first of
  // them matched decides for both (104 alone would take entry 0).
  const Palette palette{{96, 0, 0, 0}, {112, 0, 0, 0}, {0, 0, 0, 0}};
  Bitmap source(2, 2, PixelFormat::Bits24);
  source.SetPixel(0, 1, RGB(104, 0, 0));
  source.SetPixel(1, 1, RGB(111, 0, 0));
  const Bitmap result = ReduceBitmapColors(source, pmCustomPalette, dsNearest, 8, &palette);
  // Row 0 is black (entry 2). Row 1 starts at x = 1, so 111 takes entry 1 first, and 104 then
  // reuses that answer for the shared cell.
  EXPECT_EQ(IndicesOf(result), (std::vector<int>{2, 2, 1, 1}));
}

TEST(ReduceBitmapColors, QuietEmptyResults) {
  const Palette empty;
  struct Case {
    int method, style;
    const Palette* palette;
  } cases[] = {{10, dsNearest, nullptr}, {pmNetscape216, 7, nullptr}, {pmCustomPalette, dsNearest, nullptr},
               {pmCustomPalette, dsNearest, &empty}};
  // Method 10, style 7 and a null or empty custom palette give an empty bitmap rather than an
  // error.
  for (const Case& c : cases) {
    Bitmap source = GreyRow();
    const Bitmap result = ReduceBitmapColors(source, TPaletteMethod(c.method), TDitherStyle(c.style), 8, c.palette);
    EXPECT_TRUE(result.Empty());
    EXPECT_EQ(result.Width(), 0);
  }
}

TEST(ReduceBitmapColors, Errors) {
  for (const TPaletteMethod method : {pmNetscape216, pmOptimized, pmWindows20}) {
    Bitmap empty(0, 0, PixelFormat::Bits24);
    EXPECT_GIF_ERROR(ReduceBitmapColors(empty, method, dsNearest, 8), "Invalid image dimensions");
  }
  Bitmap source = GreyRow();
  // Eight bits per pixel is the highest depth accepted.
  EXPECT_GIF_ERROR(ReduceBitmapColors(source, pmOptimized, dsNearest, 9), "Invalid Bits Per Pixel value");

  Bitmap target;
  EXPECT_GIF_ERROR(TDIBWriter(target, PixelFormat::Bits4, 2, 2, {}), "Unsupported PixelFormat");
  EXPECT_GIF_ERROR(TDIBWriter(target, PixelFormat::Bits8, 0, 2, {}), "Invalid image dimensions");
  TDIBWriter writer(target, PixelFormat::Bits24, 2, 2, {});
  // Bytes written through Row reach the target only at HandOver; afterwards the writer has no
  // bitmap to give rows from.
  writer.Row(1)[0] = 7;
  writer.HandOver();
  EXPECT_EQ(target.Format(), PixelFormat::Bits24);
  EXPECT_EQ(target.ScanLine(1)[0], 7);
  EXPECT_GIF_ERROR(writer.Row(0), "Image has no DIB");
}

} // namespace
} // namespace avuz
