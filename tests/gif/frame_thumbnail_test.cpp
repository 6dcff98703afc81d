#include <gtest/gtest.h>

#include "gif/frame_thumbnail.h"
#include "gif/gif_image.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

std::uint32_t At(const Bitmap& picture, int x, int y) {
  return reinterpret_cast<const std::uint32_t*>(picture.ScanLine(y))[x];
}

constexpr std::uint32_t Argb(std::uint32_t alpha, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return alpha << 24 | red << 16 | green << 8 | blue;
}

TEST(FrameThumbnail, AveragesColoursAndTransparencyOverEachCoveredBox) {
  TGIFImage image;
  auto& frame = test::AddFrame(image, 0, 0, 4, 2, {0, 0, 1, 2, 0, 1, 2, 2});
  frame.LocalMap().Append(RGB(200, 0, 0));
  frame.LocalMap().Append(RGB(0, 100, 0));
  frame.LocalMap().Append(RGB(0, 0, 255));
  test::AddControl(frame, 0, 0, 2);

  const Bitmap shrunk = FrameThumbnail(frame, 2);
  ASSERT_EQ(shrunk.Width(), 2);
  ASSERT_EQ(shrunk.Height(), 1) << "the proportions are kept";
  EXPECT_EQ(At(shrunk, 0, 0), Argb(255, 150, 25, 0)) << "three red and one green pixel";
  EXPECT_EQ(At(shrunk, 1, 0), Argb(63, 0, 100, 0)) << "one green pixel of four, the rest transparent";

  const Bitmap kept = FrameThumbnail(frame, 40);
  ASSERT_EQ(kept.Width(), 4) << "a small frame keeps its size";
  ASSERT_EQ(kept.Height(), 2);
  EXPECT_EQ(At(kept, 0, 0), Argb(255, 200, 0, 0));
  EXPECT_EQ(At(kept, 2, 0), Argb(255, 0, 100, 0));
  EXPECT_EQ(At(kept, 3, 1), 0u);

  auto& tall = test::AddFrame(image, 0, 0, 3, 300, std::vector<std::uint8_t>(900, 0));
  const Bitmap narrow = FrameThumbnail(tall, 40);
  EXPECT_EQ(narrow.Width(), 1) << "never narrower than one pixel";
  EXPECT_EQ(narrow.Height(), 40);
}

// A thumbnail pixel that covers a long run of bright pixels: the sums must
// not run into each other.
TEST(FrameThumbnail, LongRunsOfBrightPixelsAverageExactly) {
  TGIFImage image;
  std::vector<std::uint8_t> pixels(2 * 1100, 0);
  for (std::size_t i = 0; i < pixels.size(); i += 4)
    pixels[i] = 1;
  auto& frame = test::AddFrame(image, 0, 0, 1100, 2, pixels);
  frame.LocalMap().Append(RGB(255, 254, 253));
  frame.LocalMap().Append(RGB(0, 0, 0));
  test::AddControl(frame, 0, 0, 1);
  const Bitmap shrunk = FrameThumbnail(frame, 1);
  ASSERT_EQ(shrunk.Width(), 1);
  ASSERT_EQ(shrunk.Height(), 1);
  EXPECT_EQ(At(shrunk, 0, 0), Argb(191, 255, 254, 253)) << "three of four pixels shown, all of one colour";
}

// Rendered dithered, a frame shows its own colours on the cube, not the
// cube's entries at its indices; the look follows its table all the same.
TEST(FrameThumbnail, DitheredFramesShowTheirOwnColours) {
  TGIFImage image;
  image.SetPlayOptions(poDither);
  auto& frame = test::AddFrame(image, 0, 0, 4, 4, std::vector<std::uint8_t>(16, 1));
  frame.LocalMap().Append(RGB(0, 0, 0));
  frame.LocalMap().Append(RGB(255, 0, 0));
  EXPECT_EQ(At(FrameThumbnail(frame, 40), 0, 0), Argb(255, 255, 0, 0));
  const TFrameLook before(frame);
  frame.LocalMap().SetColorAt(1, RGB(0, 0, 255));
  EXPECT_FALSE(TFrameLook(frame).SameAs(before));
  EXPECT_EQ(At(FrameThumbnail(frame, 40), 0, 0), Argb(255, 0, 0, 255));
}

// Undo steps share the pixels of the document: a thumbnail only reads them
// and must not give the frame a private copy.
TEST(FrameThumbnail, LeavesPixelsSharedWithACopy) {
  TGIFImage image;
  auto& frame = test::AddFrame(image, 0, 0, 4, 2, {0, 1, 1, 0, 1, 0, 0, 1});
  frame.LocalMap().Append(RGB(200, 0, 0));
  frame.LocalMap().Append(RGB(0, 100, 0));
  TGIFImage copy;
  copy.Assign(&image);
  ASSERT_TRUE(copy.Frames()[0].SharesIndices(frame));
  FrameThumbnail(copy.Frames()[0], 40);
  EXPECT_TRUE(copy.Frames()[0].SharesIndices(frame));
}

} // namespace
} // namespace avuz
