/*
 * Checks how a frame takes in a picture through Assign and AddFrame. Indexed bitmaps of 1, 4 and 8
 * bits become one index byte per pixel, with a table of 2, 16 or 256 entries. True colour is
 * reduced according to the document's PaletteMethod. Masks, unpainted metafile pixels and key
 * colours become a control block with a transparent index, and a picture larger than the logical
 * screen grows the screen. NewFrame appends an empty sub-image, and Row reads one row of indices
 * back for comparison.
 */
#include <gtest/gtest.h>

#include "color/reduce_colors.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "support/expect_gif_error.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

// The frame just appended is the last in the list, so it is returned through the Frames count.
TGIFSubImage& NewFrame(TGIFImage& image) {
  image.AddFrame(std::make_unique<TGIFSubImage>(&image));
  return image.Frames()[image.Frames().Count() - 1];
}

// Copies exactly Width() index bytes from the row pointer, so any padding after the row is never
// compared.
std::vector<std::uint8_t> Row(TGIFSubImage& frame, int y) {
  return {frame.RowAt(y), frame.RowAt(y) + frame.Width()};
}

TEST(PictureAssignment, IndexedBitmapsAreTakenIndexForIndex) {
  TGIFImage image;
  Bitmap mono(10, 1, PixelFormat::Bits1);
  mono.ScanLine(0)[0] = 0xA0;  // 1 0 1 0 0 0 0 0
  mono.ScanLine(0)[1] = 0x40;  // 0 1
  TGIFSubImage& monoFrame = NewFrame(image);
  monoFrame.Assign(mono);
  EXPECT_EQ(monoFrame.LocalMap().Count(), 2);
  // Pixels 8 and 9 come from the second byte, most significant bit first: 0x40 gives 0 then 1, and
  // its remaining bits lie past width 10.
  EXPECT_EQ(Row(monoFrame, 0), (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0, 0, 0, 0, 1}));

  Bitmap nibbles(3, 1, PixelFormat::Bits4);
  // Two pixels per byte, high nibble first: 0x5C gives 5 and 12, 0x90 gives 9, and its low nibble
  // lies past width 3.
  nibbles.ScanLine(0)[0] = 0x5C;
  nibbles.ScanLine(0)[1] = 0x90;
  TGIFSubImage& nibbleFrame = NewFrame(image);
  nibbleFrame.Assign(nibbles);
  // The table takes all 16 entries a 4-bit source can address, although only three are used.
  EXPECT_EQ(nibbleFrame.LocalMap().Count(), 16);
  EXPECT_EQ(Row(nibbleFrame, 0), (std::vector<std::uint8_t>{5, 12, 9}));

  // Rows of five bytes are padded to eight: a picture given up by move keeps
  // every row in place all the same.
  Bitmap bytes(5, 3, PixelFormat::Bits8);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      bytes.ScanLine(y)[x] = std::uint8_t(10 * y + x);
  TGIFSubImage& copied = NewFrame(image);
  copied.Assign(bytes);
  TGIFSubImage& moved = NewFrame(image);
  // The same rows given up by move must come out identical to the copied frame checked in the loop
  // below.
  moved.Assign(std::move(bytes));
  for (TGIFSubImage* frame : {&copied, &moved}) {
    EXPECT_EQ(frame->LocalMap().Count(), 256);
    // The last of the 256 entries is expected to be white.
    EXPECT_EQ(frame->LocalMap().ColorAt(255), RGB(255, 255, 255));
    for (int y = 0; y < 3; ++y)
      EXPECT_EQ(Row(*frame, y), (std::vector<std::uint8_t>{std::uint8_t(10 * y), std::uint8_t(10 * y + 1),
                                                           std::uint8_t(10 * y + 2), std::uint8_t(10 * y + 3),
                                                           std::uint8_t(10 * y + 4)}));
    // Pixel (4, 2) was written as 10 * 2 + 4 = 24, so the rendering keeps the raw index bytes.
    EXPECT_EQ(frame->RenderBitmap()->ScanLine(2)[4], 24) << "the rendering shows the picture";
  }
}

TEST(PictureAssignment, TrueColourIsReducedWithTheDocumentSettings) {
  TGIFImage image;
  Bitmap photo(16, 4, PixelFormat::Bits32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x)
      photo.SetPixel(x, y, RGB(std::uint8_t(x * 16), std::uint8_t(y * 60), 77));
  // Adding a bitmap directly returns the new frame's index, which is used to reach it.
  const int index = image.AddFrame(photo);
  TGIFSubImage& frame = image.Frames()[index];
  EXPECT_EQ(photo.Format(), PixelFormat::Bits24) << "the source is switched in place";
  EXPECT_EQ(frame.LocalMap().Count(), 256);
  // Only the first 216 entries form the colour cube, so every index must stay below 216 even
  // though the table has 256 entries.
  EXPECT_EQ(frame.LocalMap().ColorAt(255), RGB(0, 0, 0)) << "the cube is padded with black";
  for (std::size_t i = 0; i < frame.IndicesSize(); ++i)
    ASSERT_LT(frame.Indices()[i], 216);

  // With no palette method, colours are kept exactly, and a picture needs one table entry per
  // distinct colour.
  image.PaletteMethod = pmNone;
  Bitmap many(300, 1, PixelFormat::Bits24);
  // The red byte wraps at 256 while green becomes 1, so x = 256 gives (0, 1, 0), not x = 0's (0,
  // 0, 0), and all 300 colours differ.
  for (int x = 0; x < 300; ++x)
    many.SetPixel(x, 0, RGB(std::uint8_t(x), std::uint8_t(x / 256), 0));
  EXPECT_GIF_ERROR(image.AddFrame(many), "Color table overflow") << "301 colours fitted a table";
  Bitmap few(4, 1, PixelFormat::Bits24);
  few.SetPixel(0, 0, RGB(1, 2, 3));
  few.SetPixel(1, 0, RGB(4, 5, 6));
  few.SetPixel(2, 0, RGB(1, 2, 3));
  few.SetPixel(3, 0, RGB(4, 5, 6));
  // Entries follow the order colours first appear, so the repeated pair maps to 0, 1, 0, 1 with a
  // two-entry table.
  TGIFSubImage& exact = image.Frames()[image.AddFrame(few)];
  EXPECT_EQ(exact.LocalMap().Count(), 2);
  EXPECT_EQ(exact.LocalMap().ColorAt(1), RGB(4, 5, 6));
  EXPECT_EQ(Row(exact, 0), (std::vector<std::uint8_t>{0, 1, 0, 1}));
}

TEST(PictureAssignment, TransparentBitmapsIconsAndMetafiles) {
  TGIFImage image;
  image.PaletteMethod = pmNone;
  // An icon: blue, with its corners transparent.
  TIcon icon;
  icon.Picture = Bitmap(3, 3, PixelFormat::Bits24);
  FillRect(icon.Picture, BoundsOf(icon.Picture), RGB(0, 0, 255));
  icon.AndMask = Bitmap(3, 3, PixelFormat::Bits1);
  // A set mask bit marks a transparent pixel, here the four corners of the blue square.
  for (const auto& corner : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}})
    icon.AndMask.SetRawPixel(corner.first, corner.second, 1);
  TGIFSubImage& iconFrame = NewFrame(image);
  iconFrame.Assign(icon);
  ASSERT_NE(iconFrame.ControlBlock(), nullptr);
  // The transparent index is an extra black entry appended after the picture's own colour.
  const int last = iconFrame.LocalMap().Count() - 1;
  EXPECT_EQ(iconFrame.ControlBlock()->TransparentIndex(), last);
  EXPECT_EQ(iconFrame.LocalMap().ColorAt(last), RGB(0, 0, 0));
  EXPECT_EQ(iconFrame.PixelAt(0, 0), last);
  EXPECT_EQ(iconFrame.PixelAt(1, 1), 0);

  TIcon opaque = icon;
  // A fresh mask replaces the copied one, and the test expects no transparent pixels, so neither a
  // control block nor the black entry appears.
  opaque.AndMask = Bitmap(3, 3, PixelFormat::Bits1);
  TGIFSubImage& opaqueFrame = NewFrame(image);
  opaqueFrame.Assign(opaque);
  EXPECT_EQ(opaqueFrame.ControlBlock(), nullptr);
  EXPECT_EQ(opaqueFrame.LocalMap().Count(), 1) << "no extra black";

  // A metafile that paints only the middle pixel.
  struct MiddleDot : TMetafile {
    int Width() const override { return 3; }
    int Height() const override { return 3; }
    void Play(Bitmap& target) const override { target.SetPixel(1, 1, RGB(200, 100, 0)); }
  };
  TGIFSubImage& metaFrame = NewFrame(image);
  // Pixels the metafile leaves unpainted are expected to become transparent, while the painted
  // middle keeps its exact colour.
  metaFrame.Assign(MiddleDot());
  ASSERT_TRUE(metaFrame.HasTransparency());
  const int transparent = metaFrame.ControlBlock()->TransparentIndex();
  EXPECT_EQ(metaFrame.PixelAt(0, 1), transparent);
  EXPECT_NE(metaFrame.PixelAt(1, 1), transparent);
  EXPECT_EQ(metaFrame.LocalMap().ColorAt(metaFrame.PixelAt(1, 1)), RGB(200, 100, 0));

  Bitmap keyed(2, 1, PixelFormat::Bits24);
  keyed.SetPixel(0, 0, RGB(0, 255, 0));
  keyed.SetPixel(1, 0, RGB(9, 9, 9));
  // The key colour (0, 255, 0) marks pixel 0 as transparent, even though the bitmap is 24-bit with
  // no mask.
  keyed.SetTransparent(true);
  keyed.SetTransparentColor(RGB(0, 255, 0));
  TGIFSubImage& keyedFrame = NewFrame(image);
  keyedFrame.Assign(keyed);
  ASSERT_NE(keyedFrame.ControlBlock(), nullptr);
  EXPECT_EQ(keyedFrame.PixelAt(0, 0), keyedFrame.ControlBlock()->TransparentIndex());
}

TEST(PictureAssignment, ALargerPictureGrowsTheScreen) {
  // Runs once with an unset screen and once with a screen preset to 100 x 100. In both cases the
  // 300 x 200 picture sets the size.
  for (const bool sized : {false, true}) {
    TGIFImage image;
    test::DiagnosticLog log;
    log.Attach(image);
    if (sized) {
      image.Header().SetScreenWidth(100);
      image.Header().SetScreenHeight(100);
    }
    Bitmap picture(300, 200, PixelFormat::Bits8);
    image.AddFrame(picture);
    EXPECT_EQ(image.Width(), 300);
    EXPECT_EQ(image.Height(), 200);
    // A diagnostic is expected only when a screen that was already set has to grow. An unset
    // screen grows silently.
    EXPECT_EQ(log.messages.empty(), !sized);
  }
}

} // namespace
} // namespace avuz
