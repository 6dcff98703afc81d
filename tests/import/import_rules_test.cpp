/*
 * Tests the rules an import follows. They cover how stored palette choices map onto an animation's
 * palette method, bits and dither, and where a new frame goes relative to the selection. They also
 * cover when a picture's size counts as different and how it is resolved, adding bitmaps as frames
 * under scripted prompts, and the frame and loop checks. Animations come from test::MakeAnimation
 * recipes, and RecordingPrompts supplies answers and counts questions.
 */
#include <gtest/gtest.h>

#include "common/stream.h"
#include "gif/animation_edits.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "import/frame_import.h"
#include "import/frame_size.h"
#include "import/import_pass.h"
#include "import/palette_settings.h"
#include "recording_prompts.h"
#include "support/animation_recipe.h"

namespace avuz {
namespace {

using test::Recipe;

// Each case gives palette type, dither and colour count, then the method, bits, dither style and
// return value expected. Types 0 and 1 return true and type 2 returns false. Type 0 with 8 colours
// gives optimized at 3 bits, and with 256 colours gives 8 bits. Type 7 with dither 5 leaves every
// field at its starting value and returns false.
TEST(ApplyPaletteSettings, SetsMethodBitsAndDither) {
  struct Case {
    int type, dither, count;
    TPaletteMethod method;
    int bits;
    TDitherStyle style;
    bool merge;
  };
  // The animation starts as web cube, 5 bits, Floyd-Steinberg.
  const Case cases[] = {
      {0, 0, 8, pmOptimized, 3, dsNearest, true},     {0, 1, 256, pmOptimized, 8, dsFloydSteinberg, true},
      {2, 0, 64, pmOptimized, 6, dsNearest, false},   {2, 1, 100, pmOptimized, 5, dsFloydSteinberg, false},
      {1, 0, 16, pmNetscape216, 8, dsNearest, true},  {7, 5, 16, pmNetscape216, 5, dsFloydSteinberg, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.dither << "/" << c.count);
    TGIFImage animation;
    // The starting state is deliberately unlike any result, so a field the call leaves alone shows
    // up as these values, as in the last case.
    animation.PaletteMethod = pmNetscape216;
    animation.SetPaletteBits(5);
    animation.DitherStyle = dsFloydSteinberg;
    EXPECT_EQ(ApplyPaletteSettings(animation, c.type, c.dither, c.count), c.merge);
    EXPECT_EQ(animation.PaletteMethod, c.method);
    EXPECT_EQ(animation.PaletteBits(), c.bits);
    EXPECT_EQ(animation.DitherStyle, c.style);
  }
}

// The expected result is the index of the first selected entry plus one, or 0 when nothing is
// selected. For example, {false, true, false} gives 1 + 1 = 2.
TEST(NextInsertPosition, RightAfterTheFirstSelected) {
  EXPECT_EQ(NextInsertPosition({}), 0);
  EXPECT_EQ(NextInsertPosition({false, false, false}), 0);
  EXPECT_EQ(NextInsertPosition({true, false, true}), 1);
  EXPECT_EQ(NextInsertPosition({false, true, false}), 2);
  EXPECT_EQ(NextInsertPosition({false, false, true}), 3);
  EXPECT_EQ(NextInsertPosition({true}), 1);
}

// The animation is 10x8. A picture of 11x9 is one pixel larger each way and does not count. A
// width of 12 counts. A height of 10 counts even though the width is 2. A picture of 3x3, smaller
// both ways, does not count.
TEST(FrameSize, OnlyMoreThanOnePixelLargerIsADifference) {
  auto animation = test::MakeAnimation(Recipe().Frames(1).Width(10).Height(8));
  EXPECT_FALSE(HasSizeDifference(*animation, Bitmap(11, 9, PixelFormat::Bits24)));
  EXPECT_TRUE(HasSizeDifference(*animation, Bitmap(12, 8, PixelFormat::Bits24)));
  EXPECT_TRUE(HasSizeDifference(*animation, Bitmap(2, 10, PixelFormat::Bits24)));
  EXPECT_FALSE(HasSizeDifference(*animation, Bitmap(3, 3, PixelFormat::Bits24)));
}

// Trimming cuts only the side that is too large. Width 20 drops to 10, height 5 stays because it
// is already below 8, and the animation keeps its width.
TEST(FrameSize, TrimCutsThePictureToTheAnimation) {
  auto animation = test::MakeAnimation(Recipe().Frames(1).Width(10).Height(8));
  Bitmap picture(20, 5, PixelFormat::Bits24);
  picture.SetPixel(9, 4, RGB(1, 2, 3));
  ResolveSizeDifference(*animation, picture, true);
  EXPECT_EQ(picture.Width(), 10);
  EXPECT_EQ(picture.Height(), 5);
  // The trimmed picture comes back in device format. The pixel at (9, 4), inside the cut, keeps
  // its colour.
  EXPECT_EQ(picture.Format(), PixelFormat::Device);
  EXPECT_EQ(picture.Pixel(9, 4), RGB(1, 2, 3));
  EXPECT_EQ(animation->Width(), 10);
}

// Changing the size gives the animation the picture's 20x5. The 10x8 frames keep their width and
// are cut to height 5, and their control blocks keep their delay and transparency.
TEST(FrameSize, ChangeCutsFramesAndTakesThePictureSizeKeepingTheirBlocks) {
  auto animation = test::MakeAnimation(Recipe().Frames(2).Width(10).Height(8).Delays({30, 40}).Transparent({1}));
  // With frame width 10, index 9 is x = 9, y = 0. Row 0 survives the cut to 5 rows.
  animation->Frames()[1].Indices()[9] = 1; // the last pixel of row 0
  Bitmap picture(20, 5, PixelFormat::Bits24);
  ResolveSizeDifference(*animation, picture, false);
  EXPECT_EQ(animation->Width(), 20);
  EXPECT_EQ(animation->Height(), 5);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(animation->Frames()[i].Width(), 10);
    EXPECT_EQ(animation->Frames()[i].Height(), 5);
  }
  EXPECT_EQ(animation->Frames()[1].PixelAt(9, 0), 1);
  EXPECT_EQ(animation->Frames()[1].PixelAt(0, 0), 1);
  EXPECT_EQ(animation->Frames()[1].ControlBlock()->Delay(), 40);
  EXPECT_TRUE(animation->Frames()[1].ControlBlock()->Transparent());
}

// A frame that lies wholly below or beside the new, smaller screen keeps no
// pixels and moves to the screen's edge: the screen can shrink, and the
// animation saves and reads again (an empty frame is written as its blocks).
TEST(FrameSize, ChangeEmptiesFramesLeftOutsideTheNewScreen) {
  auto animation = test::MakeAnimation(Recipe().Frames(3).Width(10).Height(8));
  // This frame covers rows 6 and 7, both at or below the new height of 5.
  animation->Frames()[1].SetPlacement(0, 6, 10, 2);
  // This frame covers columns 8 and 9, both at or past the new width of 7.
  animation->Frames()[2].SetPlacement(8, 0, 2, 3);
  Bitmap picture(7, 5, PixelFormat::Bits24);
  ResolveSizeDifference(*animation, picture, false);
  EXPECT_EQ(animation->Width(), 7);
  EXPECT_EQ(animation->Height(), 5);
  EXPECT_TRUE(animation->Frames()[1].IsEmpty());
  EXPECT_LE(animation->Frames()[1].Top(), 5);
  EXPECT_TRUE(animation->Frames()[2].IsEmpty());
  EXPECT_LE(animation->Frames()[2].Left(), 7);
  // Saving and reading again proves that a screen with emptied frames still round-trips at 7x5.
  MemoryStream saved;
  animation->SaveToStream(saved);
  saved.Seek(0);
  TGIFImage reread;
  reread.LoadFromStream(saved);
  EXPECT_EQ(reread.Width(), 7);
  EXPECT_EQ(reread.Height(), 5);
}

// Fills a 24-bit picture with one colour, so it holds a single distinct colour.
Bitmap TrueColorPicture(int width, int height, TColor color) {
  Bitmap picture(width, height, PixelFormat::Bits24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.SetPixel(x, y, color);
  return picture;
}

TEST(AddBitmapAsFrame, FirstFrameGetsLoopDelayAndLendsItsTable) {
  TGIFImage animation;
  test::RecordingPrompts prompts;
  // With defaults in use, no palette question is asked, which the count of 0 confirms below.
  prompts.stored.useDefaults = true;
  Bitmap picture = TrueColorPicture(6, 4, RGB(200, 10, 10));
  // The first frame gets a delay of 100 and a loop count of 0, fills the global table and sets the
  // screen width from the 6x4 picture.
  EXPECT_EQ(AddBitmapAsFrame(animation, picture, 0, prompts), 0);
  EXPECT_EQ(GetLoopCount(animation), 0);
  EXPECT_EQ(animation.Frames()[0].ControlBlock()->Delay(), 100);
  EXPECT_GT(animation.GlobalMap().Count(), 0);
  EXPECT_EQ(animation.Width(), 6);
  EXPECT_EQ(prompts.paletteQuestions, 0);
  // Later frames are left to the caller.
  Bitmap second = TrueColorPicture(6, 4, RGB(10, 10, 200));
  // Position 5 is past the one existing frame, and the frame lands at index 1 without a control
  // block of its own.
  EXPECT_EQ(AddBitmapAsFrame(animation, second, 5, prompts), 1);
  EXPECT_EQ(animation.Frames()[1].ControlBlock(), nullptr);
}

// A frame counts as merged when it has no local table. Type 2 never merges. Type 1 merges 24-bit
// pictures but not 4-bit ones, while type 0 merges both.
TEST(AddBitmapAsFrame, PaletteTypeDecidesWhetherTablesMerge) {
  struct Case {
    int paletteType;
    PixelFormat format;
    bool merged;
  };
  const Case cases[] = {
      {0, PixelFormat::Bits24, true},  {1, PixelFormat::Bits24, true}, {2, PixelFormat::Bits24, false},
      {2, PixelFormat::Bits8, false},  {0, PixelFormat::Bits4, true},  {1, PixelFormat::Bits4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paletteType << " " << BitsPerPixel(c.format));
    TGIFImage animation;
    test::RecordingPrompts prompts;
    prompts.stored = {c.paletteType, 256, 0, 256, true};
    for (TColor color : {RGB(250, 0, 0), RGB(0, 0, 250)}) {
      Bitmap picture = TrueColorPicture(4, 4, color);
      picture.SetPixelFormat(c.format);
      ASSERT_GE(AddBitmapAsFrame(animation, picture, 9, prompts), 0);
    }
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(animation.Frames()[i].LocalMap().Count() == 0, c.merged) << i;
  }
}

TEST(AddBitmapAsFrame, AsksUnlessDefaultedAndCancelAddsNothing) {
  auto animation = test::MakeAnimation(Recipe().Frames(2));
  test::RecordingPrompts prompts;
  // The nullopt first answer makes the first add return -1 and insert nothing. The second answer,
  // type 1 with dither 1, yields Netscape 216 with Floyd-Steinberg, matching the palette-settings
  // cases.
  prompts.paletteAnswers = {std::nullopt, PaletteSettings{1, 256, 1, 256, false}};
  Bitmap picture = TrueColorPicture(4, 3, RGB(9, 99, 199));
  EXPECT_EQ(AddBitmapAsFrame(*animation, picture, 0, prompts), -1);
  EXPECT_EQ(animation->Frames().Count(), 2);
  // Position 0 below the last frame inserts there.
  EXPECT_EQ(AddBitmapAsFrame(*animation, picture, 0, prompts), 0);
  EXPECT_EQ(animation->Frames().Count(), 3);
  EXPECT_EQ(animation->PaletteMethod, pmNetscape216);
  EXPECT_EQ(animation->DitherStyle, dsFloydSteinberg);
  EXPECT_EQ(prompts.paletteQuestions, 2);
}

// Clearing one of two frames leaves one frame with pixels, so the animation no longer counts as
// having several. A recipe with Repeat(std::nullopt) has no loop extension, while the default
// recipe has one.
TEST(HasSeveralFrames, CountsFramesWithPixels) {
  EXPECT_TRUE(HasSeveralFrames(*test::MakeAnimation(Recipe().Frames(2))));
  EXPECT_FALSE(HasSeveralFrames(*test::MakeAnimation(Recipe().Frames(1))));
  auto animation = test::MakeAnimation(Recipe().Frames(2));
  animation->Frames()[1].Clear();
  EXPECT_FALSE(HasSeveralFrames(*animation));
  EXPECT_TRUE(HasLoopExtension(*test::MakeAnimation(Recipe().Frames(1))));
  EXPECT_FALSE(HasLoopExtension(*test::MakeAnimation(Recipe().Frames(1).Repeat(std::nullopt))));
}

} // namespace
} // namespace avuz
