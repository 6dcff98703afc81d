/*
 * Covers how frames and documents turn indices into pixels: MulDiv rounding, the palette a
 * document offers for drawing, the cached 8-bit rendering and its 1-bit transparency mask, scaled
 * painting onto a canvas, dithered rendering onto the Netscape cube, and the still picture of
 * frame zero. Frames are built with the AddFrame and AddControl fixtures. Several checks read a
 * rendering, change the table or control block, and read again to see whether the cached result
 * was dropped or kept.
 */
#include <gtest/gtest.h>

#include "color/color_lookup.h"
#include "color/fixed_palettes.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/mul_div.h"
#include "raster/canvas.h"
#include "support/expect_gif_error.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using test::AddControl;
using test::AddFrame;

TEST(Rendering, MulDivRoundsHalvesAwayFromZero) {
  const struct {
    int number, numerator, denominator, expected;
  } cases[] = {{1, 3, 2, 2}, {1, 1, 3, 0}, {2, 1, 3, 1}, {-1, 3, 2, -2}, {5, 7, 0, -1}, {3, 8, 4, 6}};
  for (const auto& row : cases)
    EXPECT_EQ(MulDiv(row.number, row.numerator, row.denominator), row.expected)
        << row.number << "*" << row.numerator << "/" << row.denominator;
}

TEST(Rendering, PaletteOfADocumentWithoutColours) {
  TGIFImage image;
  image.SetPlayOptions(poAnimate);
  // With no global or local table, every entry of the returned palette is black.
  AddFrame(image, 0, 0, 2, 2, {0, 1, 1, 0});
  EXPECT_EQ(image.GetPalette(), Palette(256, PaletteEntry{0, 0, 0, kPaletteNoCollapse}))
      << "no table anywhere: every pixel black, as browsers show it";
  // Once frame 0 has a table of one entry, that table defines the palette.
  image.Frames()[0].LocalMap().Append(RGB(1, 2, 3));
  EXPECT_EQ(image.GetPalette().size(), 1u) << "frame 0's colours serve";
  image.GlobalMap().Append(RGB(9, 9, 9));
  image.GlobalMap().Append(RGB(8, 8, 8));
  // Adding a global table must replace the palette already computed from frame 0, so a stale
  // cached size of 1 would fail here.
  EXPECT_EQ(image.GetPalette().size(), 2u) << "the global table wins and drops the cached palette";
  // With dithering on, both the document and the frame offer the Netscape cube instead of their
  // tables.
  image.SetPlayOptions(poAnimate | poDither);
  EXPECT_EQ(image.GetPalette(), MakeNetscapePalette());
  EXPECT_EQ(image.Frames()[0].FramePalette(), MakeNetscapePalette());
}

TEST(Rendering, PlainRenderingCopiesIndicesAndMasksTransparency) {
  TGIFImage image;
  image.SetPlayOptions(poAnimate | poTransparent);
  auto& frame = AddFrame(image, 0, 0, 3, 2, {0, 1, 2, 2, 1, 0}, 3);
  AddControl(frame, 10, 0, 2);
  const Bitmap* rendered = frame.RenderBitmap();
  ASSERT_NE(rendered, nullptr);
  ASSERT_EQ(rendered->Format(), PixelFormat::Bits8);
  EXPECT_EQ(rendered->RawPixel(1, 0), 1u);
  EXPECT_EQ(rendered->Pixel(2, 1), frame.LocalMap().ColorAt(0));
  const Bitmap* mask = frame.TransparencyMask();
  ASSERT_NE(mask, nullptr);
  // Indices 0 1 2 / 2 1 0 with transparent index 2 give mask bits only at (2, 0) and (0, 1).
  const std::uint32_t expected[2][3] = {{0, 0, 1}, {1, 0, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(mask->RawPixel(x, y), expected[y][x]) << x << "," << y;
  // A second request with nothing changed returns the same object.
  EXPECT_EQ(frame.RenderBitmap(), rendered) << "cached";

  // Past the first byte of a mask row.
  auto& wide = AddFrame(image, 0, 0, 11, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1}, 3);
  AddControl(wide, 10, 0, 2);
  const Bitmap* wideMask = wide.TransparencyMask();
  ASSERT_NE(wideMask, nullptr);
  for (int x = 0; x < 11; ++x)
    EXPECT_EQ(wideMask->RawPixel(x, 0), x == 9 ? 1u : 0u) << x;

  // Changing a table entry must invalidate the cached rendering, or pixel (1, 0) would keep the
  // old colour.
  frame.LocalMap().SetColorAt(1, RGB(7, 7, 7));
  EXPECT_EQ(frame.RenderBitmap()->Pixel(1, 0), RGB(7, 7, 7)) << "a table change drops the rendering";
  // Without transparency, the next rendering produces no mask.
  frame.ControlBlock()->SetTransparent(false);
  frame.DropBitmap();
  EXPECT_EQ(frame.TransparencyMask(), nullptr);
}

// The 4 x 4 screen is painted into an 8 x 8 rectangle, a scale of 2. The frame at (1, 1) covers
// canvas pixels 2 to 5 on each axis.
TEST(Rendering, PaintFrameScalesItsPlaceAndLeavesTransparentPixels) {
  TGIFImage image;
  image.GlobalMap().Append(RGB(255, 0, 0));
  image.GlobalMap().Append(RGB(0, 0, 255));
  image.Header().SetScreenWidth(4);
  image.Header().SetScreenHeight(4);
  // Only frame pixel (0, 0) has opaque index 0. Index 1 is transparent through the control block
  // below.
  auto& frame = AddFrame(image, 1, 1, 2, 2, {0, 1, 1, 1});
  AddControl(frame, 0, 0, 1);
  TCanvas canvas;
  canvas.Picture = Bitmap(8, 8, PixelFormat::Bits32);
  FillRect(canvas.Picture, BoundsOf(canvas.Picture), RGB(0, 255, 0));
  int changes = 0;
  canvas.OnChange = [&] { ++changes; };
  frame.PaintFrame(canvas, {0, 0, 8, 8}, true);
  // One paint raises the canvas change event exactly once.
  EXPECT_EQ(changes, 1);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Frame pixel (0, 0) lands at screen (1, 1), which is canvas (2, 2) to (3, 3). Every other
      // pixel keeps the green fill.
      const bool red = x >= 2 && x < 4 && y >= 2 && y < 4;
      EXPECT_EQ(canvas.Picture.Pixel(x, y), red ? RGB(255, 0, 0) : RGB(0, 255, 0)) << x << "," << y;
    }
  }
  frame.PaintFrame(canvas, {0, 0, 8, 8}, false);
  // Canvas (5, 5) is screen (2, 2), which is frame pixel (1, 1) with index 1. Drawn opaque, it
  // shows blue.
  EXPECT_EQ(canvas.Picture.Pixel(5, 5), RGB(0, 0, 255)) << "opaque drawing shows the transparent colour";
}

TEST(Rendering, DitheredRenderingMapsOntoTheCubeAndFillsTransparentPixels) {
  TGIFImage image;
  image.SetPlayOptions(poAnimate | poTransparent | poDither);
  // Rows read 0 1 2 0 and 2 1 0 2. Index 2 is made transparent below, so it appears at (2, 0), (0,
  // 1) and (3, 1).
  auto& frame = AddFrame(image, 0, 0, 4, 2, {0, 1, 2, 0, 2, 1, 0, 2}, 3);
  frame.LocalMap().SetColorAt(0, RGB(255, 0, 0));
  frame.LocalMap().SetColorAt(1, RGB(0, 51, 102));
  frame.LocalMap().SetColorAt(2, RGB(250, 250, 5));
  AddControl(frame, 0, 0, 2);
  const Bitmap* rendered = frame.RenderBitmap();
  ASSERT_NE(rendered, nullptr);
  const Palette cube = MakeNetscapePalette();
  // (255, 0, 0) and (0, 51, 102) use only multiples of 51, so they are cube entries and map
  // without error.
  EXPECT_EQ(EntryColor(cube[rendered->RawPixel(0, 0)]), RGB(255, 0, 0)) << "cube colours map exactly";
  EXPECT_EQ(EntryColor(cube[rendered->RawPixel(1, 0)]), RGB(0, 51, 102));
  std::uint8_t r, g, b;
  TNetscapeColorLookup lookup;
  const std::uint8_t fill = lookup.MatchColor(250, 250, 5, r, g, b);
  EXPECT_EQ(rendered->RawPixel(2, 0), fill) << "transparent pixels take the cube colour nearest theirs";
  EXPECT_EQ(rendered->RawPixel(0, 1), fill);
  ASSERT_NE(frame.TransparencyMask(), nullptr);
  EXPECT_EQ(frame.TransparencyMask()->RawPixel(3, 1), 1u);
}

// Without frames there is no still picture.
TEST(Rendering, StillBitmapIsFrameZeroOnTheScreen) {
  TGIFImage image;
  EXPECT_EQ(image.StillBitmap(), nullptr);
  image.GlobalMap().Append(RGB(10, 10, 10));
  image.GlobalMap().Append(RGB(200, 0, 0));
  image.Header().SetScreenWidth(3);
  image.Header().SetScreenHeight(3);
  AddFrame(image, 1, 1, 1, 1, {1});
  const Bitmap* still = image.StillBitmap();
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->Width(), 3);
  EXPECT_EQ(still->Pixel(1, 1), RGB(200, 0, 0));
  // Frame 0 covers only screen pixel (1, 1). Everything around it is drawn in global entry 0.
  EXPECT_EQ(still->Pixel(0, 0), RGB(10, 10, 10)) << "the rest keeps entry 0";
}

} // namespace
} // namespace avuz
