// The slideshow builder: frames per picture, the fade, its errors.
#include <gtest/gtest.h>

#include "support/swf_reader.h"
#include "support/temp_folder.h"
#include "swf/swf_slide_show_creator.h"

namespace avuz {
namespace {

// An 8-bit indexed bitmap whose table has two entries; its pixels are left as the Bitmap
// constructor sets them.
Bitmap Picture(int width, int height) {
  Bitmap bitmap(width, height, PixelFormat::Bits8);
  bitmap.SetColorTable({{255, 0, 0}, {0, 0, 255}});
  return bitmap;
}

// Placements come as (frame, placement) pairs in file order; only each alpha-add term is kept, so
// the result lists the fade values one by one.
std::vector<int> AlphaAdds(const test::SwfFile& swf) {
  std::vector<int> adds;
  for (const auto& [frame, placement] : swf.Placements())
    adds.push_back(placement.alphaAdd);
  return adds;
}

class SlideShow : public test::TempFolderTest {};

// Each of the three calls checks for a movie first and throws a message that names itself, before
// any other work.
TEST(SlideShowCreator, ErrorsWithoutAMovie) {
  TSWFSlideShowCreator creator;
  const Bitmap bitmap = Picture(1, 1);
  try {
    creator.AddImage(bitmap, 100);
    FAIL();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "CreateMovie must be called before adding image!");
  }
  try {
    creator.MakeStream();
    FAIL();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "CreateMovie must be called before calling MakeStream!");
  }
  try {
    creator.SaveToFile("unused.swf");
    FAIL();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "CreateMovie must be called before calling SaveToFile!");
  }
}

// The rate holds before CreateMovie is ever called.
TEST(SlideShowCreator, StartsAt20FramesPerSecond) { EXPECT_EQ(TSWFSlideShowCreator().FrameRate(), 20); }

// MillisecondsPerFrame is 1000 divided by the rate using integer division, and FramesFor divides
// the delay by it without rounding, never returning less than 1: at rate 10, 500 ms gives 5, 199
// ms gives 1, and 0 or 40 ms gives 1.
TEST(SlideShowCreator, FramesFor) {
  TSWFSlideShowCreator creator;
  creator.CreateMovie(10, 10, 10);
  EXPECT_EQ(creator.MillisecondsPerFrame(), 100);
  EXPECT_EQ(creator.FramesFor(100), 1);
  EXPECT_EQ(creator.FramesFor(500), 5);
  EXPECT_EQ(creator.FramesFor(40), 1);
  EXPECT_EQ(creator.FramesFor(0), 1);
  EXPECT_EQ(creator.FramesFor(199), 1);
  creator.CreateMovie(10, 10, 14);
  // 1000 / 14 is 71.4, truncated to 71.
  EXPECT_EQ(creator.MillisecondsPerFrame(), 71);
  EXPECT_EQ(creator.FramesFor(70), 1);
  creator.CreateMovie(10, 10, 100);
  // At rate 100 a frame is 10 ms, so 40 ms takes 4 frames.
  EXPECT_EQ(creator.FramesFor(40), 4);
  EXPECT_EQ(creator.FramesFor(100), 10);
}

TEST(SlideShowCreator, MovieIsCompressedVersion6InPixels) {
  TSWFSlideShowCreator creator;
  creator.CreateMovie(50, 100, 10);
  ASSERT_NE(creator.Movie(), nullptr);
  EXPECT_TRUE(creator.Movie()->Compressed());
  EXPECT_EQ(creator.Movie()->Version(), 6);
  // The rectangle is in twips, 20 to a pixel: the second argument, 100, gives Xmax 2000, and the
  // first, 50, gives Ymax 1000.
  EXPECT_EQ(creator.Movie()->MovieRect().Xmax, 2000);
  EXPECT_EQ(creator.Movie()->MovieRect().Ymax, 1000);
}

TEST_F(SlideShow, FadeOfFiveStepsAndOfOne) {
  TSWFSlideShowCreator creator;
  creator.CreateMovie(2, 3, 10);
  creator.AddImage(Picture(3, 2), 500);
  creator.AddImage(Picture(3, 2), 100);
  creator.MakeStream();
  EXPECT_TRUE(creator.SaveToFile(Path("fade.swf")));
  const test::SwfFile swf = test::ReadSwfFile(Path("fade.swf"));
  // 500 ms at rate 10 is 5 frames, giving 6 placements that go from -128 to 0 in steps of 128 / 5
  // = 25.6, each rounded: -102.4 to -102, -76.8 to -77, -51.2 to -51, -25.6 to -26. The 100 ms
  // picture takes 1 frame, so it has only the two ends, -128 and 0. Each placement gets its own
  // shown frame, for 8 in all.
  EXPECT_EQ(AlphaAdds(swf), (std::vector<int>{-128, -102, -77, -51, -26, 0, -128, 0}));
  EXPECT_EQ(swf.frameCount, 8);
  EXPECT_EQ(swf.ShowFrames(), 8);
}

// CreateMovie takes height, then width, so the 30 x 20 first picture matches the movie. Ids are
// handed out in order: bitmap 1, shape 2, then bitmap 3, shape 4.
TEST_F(SlideShow, EachPictureIsABitmapAShapeAndPlacementsAtDepth2) {
  TSWFSlideShowCreator creator;
  creator.CreateMovie(20, 30, 10);
  creator.AddImage(Picture(30, 20), 100);
  creator.AddImage(Picture(5, 7), 100);
  creator.MakeStream();
  creator.SaveToFile(Path("two.swf"));
  const test::SwfFile swf = test::ReadSwfFile(Path("two.swf"));
  std::vector<int> codes;
  for (const auto& tag : swf.tags)
    codes.push_back(tag.code);
  // The second picture's first frame takes the first off depth 2: a
  // placement without move at a taken depth is ignored by players.
  EXPECT_EQ(codes, (std::vector<int>{20, 22, 26, 1, 26, 1, 20, 22, 28, 26, 1, 26, 1, 0}));
  // The RemoveObject2 body is just depth 2 as a little-endian word.
  EXPECT_EQ(swf.tags[8].body, (std::vector<std::uint8_t>{2, 0}));
  const auto placements = swf.Placements();
  ASSERT_EQ(placements.size(), 4u);
  EXPECT_EQ(placements[0].second.character, 2);
  EXPECT_EQ(placements[2].second.character, 4);
  for (const auto& [frame, placement] : placements)
    EXPECT_EQ(placement.depth, 2);
  // The third tag of the second picture's run is its bitmap, id 3, kept at its own 5 x 7 size
  // rather than the movie's.
  const auto second = test::ReadLosslessBitmap(swf.tags[6].body);
  EXPECT_EQ(second.id, 3);
  EXPECT_EQ(second.width, 5);
  EXPECT_EQ(second.height, 7);
}

TEST_F(SlideShow, CreateMovieAgainStartsOver) {
  TSWFSlideShowCreator creator;
  creator.CreateMovie(2, 3, 10);
  creator.AddImage(Picture(3, 2), 500);
  creator.CreateMovie(2, 3, 5);
  creator.AddImage(Picture(3, 2), 100);
  creator.MakeStream();
  creator.SaveToFile(Path("again.swf"));
  const test::SwfFile swf = test::ReadSwfFile(Path("again.swf"));
  // The first picture is dropped by the second CreateMovie: at rate 5 a frame is 200 ms, so 100 ms
  // still takes one frame plus its fade end, which makes 2 frames.
  EXPECT_EQ(swf.frameCount, 2);
  EXPECT_EQ(swf.frameRate, 5);
}

} // namespace
} // namespace avuz
