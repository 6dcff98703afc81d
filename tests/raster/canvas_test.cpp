/*
 * Tests the canvas drawing routines on tiny bitmaps whose expected pixels are written out as grids
 * of colours. FromGrid builds a bitmap, 24-bit by default, from such a grid, and ColorsOf reads
 * one back, with the outer index as y. This lets most checks compare whole pictures row by row.
 * The cases cover clipped fills, copies across formats and off the target's edges, scaling with
 * and without a transparent colour, and drawing through a 1-bit mask.
 */
#include <gtest/gtest.h>

#include "raster/canvas.h"

namespace avuz {
namespace {

constexpr TColor K = RGB(0, 0, 0), W = RGB(255, 255, 255), R = RGB(255, 0, 0), G = RGB(0, 255, 0),
                 B = RGB(0, 0, 255);
using Grid = std::vector<std::vector<TColor>>;

// The width comes from grid[0], so the grid needs at least one row, and every row must be as long
// as the first.
Bitmap FromGrid(const Grid& grid, PixelFormat format = PixelFormat::Bits24) {
  Bitmap bitmap(int(grid[0].size()), int(grid.size()), format);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      bitmap.SetPixel(x, y, grid[std::size_t(y)][std::size_t(x)]);
  return bitmap;
}

Grid ColorsOf(const Bitmap& bitmap) {
  Grid grid(std::size_t(bitmap.Height()), std::vector<TColor>(std::size_t(bitmap.Width())));
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      grid[std::size_t(y)][std::size_t(x)] = bitmap.Pixel(x, y);
  return grid;
}

TEST(Canvas, FillRectClipsToTheBitmap) {
  Bitmap bitmap(3, 2, PixelFormat::Bits8);
  // Rects act as {left, top, right, bottom} with right and bottom exclusive. Here {-5, 1, 2, 9}
  // clipped to the 3x2 bitmap leaves x 0..1 on row 1, and every other pixel keeps the new bitmap's
  // black.
  FillRect(bitmap, {-5, 1, 2, 9}, R);
  EXPECT_EQ(ColorsOf(bitmap), (Grid{{K, K, K}, {R, R, K}}));
}

TEST(Canvas, CopyRectBetweenFormatsAndPastTheEdges) {
  const Bitmap source = FromGrid({{R, G, B}, {W, R, G}});
  // The same expected grid holds for 24-, 32- and 8-bit targets, so the copy converts colours into
  // each format; the streamed bit count names the format that failed.
  for (const PixelFormat format : {PixelFormat::Bits24, PixelFormat::Bits32, PixelFormat::Bits8}) {
    Bitmap target(3, 3, format);
    // Source columns 1..2 land at target columns -1..0; rows 0..1 at 1..2.
    CopyRect(target, {-1, 1, 1, 3}, source, {1, 0, 3, 2});
    // Target column 0 gets source column 2 (B on row 0, G on row 1). Target column -1 is clipped
    // away, and target row 0 lies outside the destination rect, so it stays black.
    EXPECT_EQ(ColorsOf(target), (Grid{{K, K, K}, {B, K, K}, {G, K, K}})) << BitsPerPixel(format);
  }
  // Between indexed bitmaps with the same table, indices are copied as is,
  // even duplicates that a colour match would not pick.
  Bitmap from(2, 1, PixelFormat::Bits8), to(2, 1, PixelFormat::Bits8);
  const Palette twins{{5, 5, 5, 0}, {5, 5, 5, 0}};
  from.SetColorTable(twins);
  to.SetColorTable(twins);
  from.SetRawPixel(0, 0, 1);
  // Both colour table entries are the same grey, so only a direct index copy can carry index 1
  // across.
  CopyRect(to, BoundsOf(to), from, BoundsOf(from));
  EXPECT_EQ(to.RawPixel(0, 0), 1u);
}

TEST(Canvas, StretchDrawScalesAndHonoursTransparentMode) {
  Bitmap source = FromGrid({{R, G}, {B, W}});
  Bitmap target(4, 4, PixelFormat::Bits24);
  // Stretching 2x2 onto 4x4 doubles each source pixel in both directions.
  StretchDraw(target, {0, 0, 4, 4}, source);
  EXPECT_EQ(ColorsOf(target), (Grid{{R, R, G, G}, {R, R, G, G}, {B, B, W, W}, {B, B, W, W}}));

  Bitmap shrunk(1, 1, PixelFormat::Bits24);
  StretchDraw(shrunk, {0, 0, 1, 1}, source);
  // Shrinking to 1x1 leaves the top-left source pixel, R.
  EXPECT_EQ(shrunk.Pixel(0, 0), R);

  source.SetTransparent(true);
  source.SetTransparentColor(G);
  Bitmap behind = FromGrid({{K, K}, {K, K}});
  StretchDraw(behind, {0, 0, 2, 2}, source);
  // With G marked transparent, the target pixel under G keeps its black, and the other three are
  // copied one to one.
  EXPECT_EQ(ColorsOf(behind), (Grid{{R, K}, {B, W}}));
}

TEST(Canvas, MaskedDrawLeavesMaskedPixels) {
  const Bitmap source = FromGrid({{R, G}, {B, W}});
  // The mask holds 1 where the source has the given colour: G at (1,0) gives 1, and R at (0,0)
  // gives 0.
  const Bitmap mask = ColorMask(source, G);
  EXPECT_EQ(mask.Format(), PixelFormat::Bits1);
  EXPECT_EQ(mask.RawPixel(1, 0), 1u);
  EXPECT_EQ(mask.RawPixel(0, 0), 0u);

  Bitmap target(4, 2, PixelFormat::Bits32);
  FillRect(target, BoundsOf(target), K);
  MaskedDraw(target, {0, 0, 4, 2}, source, mask);
  // The source is stretched 2x1 over the 4x2 target, and the cells covered by mask 1 (source G)
  // keep the black fill.
  EXPECT_EQ(ColorsOf(target), (Grid{{R, R, K, K}, {B, B, W, W}}));
  // A mask that is not 1-bit is rejected with invalid_argument.
  EXPECT_THROW(MaskedDraw(target, BoundsOf(target), source, Bitmap(2, 2, PixelFormat::Bits8)),
               std::invalid_argument);
}

} // namespace
} // namespace avuz
