/*
 * Tests for TImportPass, which puts picture, GIF and video files into an animation, by Insert
 * after the selection or by Append. RecordingPrompts stands in for the user. It logs events such
 * as "added <index> <name>" and failures by kind, and answers size and palette questions from
 * preset answer lists. With useDefaults set, it answers them from stored settings. The Picture and
 * Gif helpers write source files into the test folder and return their paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "gif/animation_edits.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "import/import_pass.h"
#include "recording_prompts.h"
#include "support/animation_recipe.h"
#include "support/avi_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace avuz {
namespace {

using test::Recipe;
using Events = std::vector<std::string>;

class ImportPassTest : public test::TempFolderTest {
protected:
  test::RecordingPrompts prompts;

  void SetUp() override {
    TempFolderTest::SetUp();
    // Answers from the stored settings, so these tests go through without asking palette
    // questions.
    prompts.stored.useDefaults = true;
  }
  std::string Picture(const std::string& name, const test::TestPicture& picture = test::FewColorPicture()) {
    // The coder is chosen by extension; any name other than .png or .jpg is written as PCX.
    const std::string coder = name.ends_with(".png") ? "PNG" : name.ends_with(".jpg") ? "JPEG" : "PCX";
    test::WriteBytes(Path(name), test::EncodePicture(picture, coder));
    return Path(name);
  }
  std::string Gif(const std::string& name, const test::AnimationRecipe& recipe) {
    test::MakeAnimation(recipe)->SaveToFile(Path(name));
    return Path(name);
  }
};

TEST_F(ImportPassTest, InsertPositionsFollowTheSelection) {
  const std::string png = Picture("a.png");
  struct Case {
    std::vector<bool> selection;
    int expectedIndex;
  };
  // The second-last frame selected too: the picture goes before the last.
  const Case cases[] = {{{true, false, false}, 1}, {{false, true, false}, 2}, {{false, false, true}, 3},
                        {{false, false, false}, 0}};
  for (const Case& c : cases) {
    auto animation = test::MakeAnimation(Recipe().Frames(3).Width(16).Height(12));
    // A fresh recorder per case, so its events hold only this case's insert.
    test::RecordingPrompts local;
    local.stored.useDefaults = true;
    std::vector<bool> selection = c.selection;
    TImportPass(*animation, local, true).Insert({png}, selection);
    ASSERT_EQ(animation->Frames().Count(), 4);
    EXPECT_EQ(local.events, Events{"added " + std::to_string(c.expectedIndex) + " a.png"});
    std::vector<bool> expected(4, false);
    expected[std::size_t(c.expectedIndex)] = true;
    // Afterwards the selection has grown to four entries, and only the new frame is selected.
    EXPECT_EQ(selection, expected);
    // The inserted still frame gets a delay of 100.
    EXPECT_EQ(animation->Frames()[c.expectedIndex].ControlBlock()->Delay(), 100);
  }
}

TEST_F(ImportPassTest, TheFilesOfAPassFollowTheSelectedFrameInTheirOrder) {
  auto animation = test::MakeAnimation(Recipe().Frames(3).Width(16).Height(12));
  std::vector<bool> selection = {true, false, true};
  // With frames 0 and 2 selected, the three files go after frame 0, at indices 1, 2 and 3, in the
  // order given.
  TImportPass(*animation, prompts, true).Insert({Picture("1.png"), Picture("2.png"), Picture("3.png")}, selection);
  EXPECT_EQ(prompts.events, (Events{"added 1 1.png", "added 2 2.png", "added 3 3.png"}));
  // Six frames now: only the new ones are selected, and the old frame 2, now at index 5, is
  // deselected.
  EXPECT_EQ(selection, (std::vector<bool>{false, true, true, true, false, false}));
}

// Where nothing could be inserted, the user's selection stays.
TEST_F(ImportPassTest, APassThatAddsNothingKeepsTheSelection) {
  auto animation = test::MakeAnimation(Recipe().Frames(3).Width(16).Height(12));
  std::vector<bool> selection = {false, true, false};
  TImportPass(*animation, prompts, true).Insert({Path("missing.png")}, selection);
  EXPECT_EQ(selection, (std::vector<bool>{false, true, false}));
}

// Inserting keeps the looping the user set: an animation that plays once
// (no looping block) still plays once, and a frame put in front takes over
// the first frame's block.
TEST_F(ImportPassTest, InsertingKeepsTheLoopCount) {
  struct Case {
    int loopCount;
    std::vector<bool> selection;
  };
  // Loop counts 1, 4 and 0, inserted either after frame 0 or at the front, where no frame is
  // selected.
  for (const Case& c : {Case{1, {true, false}}, Case{1, {false, false}}, Case{4, {false, false}}, Case{0, {true, false}}}) {
    auto animation = test::MakeAnimation(Recipe().Frames(2).Width(16).Height(12));
    SetLoopCount(*animation, c.loopCount);
    std::vector<bool> selection = c.selection;
    TImportPass(*animation, prompts, true).Insert({Picture("a.png")}, selection);
    ASSERT_EQ(animation->Frames().Count(), 3);
    EXPECT_EQ(GetLoopCount(*animation), c.loopCount);
    for (int k = 1; k < 3; ++k)
      EXPECT_EQ(LoopBlockCount(animation->Frames()[k]), 0) << "frame " << k;
  }
}

TEST_F(ImportPassTest, FailedFilesAreReportedAndThePassGoesOn) {
  auto animation = test::MakeAnimation(Recipe().Frames(1).Width(16).Height(12));
  // Files that fail in different ways: text under a .png name and a GIF cut short after its
  // header.
  test::WriteBytes(Path("text.png"), {'h', 'e', 'l', 'l', 'o'});
  test::WriteBytes(Path("broken.gif"), {'G', 'I', 'F', '8', '9', 'a', 1});
  // Valid JPEG data, but .jpeg is not in the extension table, so it is refused as Unrecognised.
  test::WriteBytes(Path("photo.jpeg"), test::EncodePicture(test::FewColorPicture(), "JPEG"));
  std::vector<bool> selection = {true};
  TImportPass(*animation, prompts, true)
      .Insert({Path("missing.png"), Path("text.png"), Path("broken.gif"), Path("photo.jpeg"), Picture("good.pcx")},
              selection);
  ASSERT_EQ(prompts.failures.size(), 4u);
  // Failures are reported in the order of the files. The missing file is Missing, unreadable
  // contents are Unreadable, and good.pcx is still added after them.
  EXPECT_EQ(prompts.failures[0].kind, PictureFailure::Missing);
  EXPECT_EQ(prompts.failures[1].kind, PictureFailure::Unreadable);
  EXPECT_EQ(prompts.failures[2].kind, PictureFailure::Unreadable);
  EXPECT_NE(prompts.failures[2].reason, "");
  EXPECT_EQ(prompts.failures[3].kind, PictureFailure::Unrecognised);
  EXPECT_EQ(prompts.events, Events{"added 1 good.pcx"});
  EXPECT_EQ(animation->Frames().Count(), 2);
}

TEST_F(ImportPassTest, LargerPicturesAskAndCancelLeavesTheAnimationAlone) {
  auto animation = test::MakeAnimation(Recipe().Frames(1).Width(8).Height(6));
  const std::string big = Picture("big.png");
  // The three answers are cancel, true and false; each Append below asks once, and takes the next
  // answer.
  prompts.trimAnswers = {std::nullopt, true, false};
  TImportPass pass(*animation, prompts, true);
  pass.Append({big});
  // Cancel leaves the animation as it was.
  EXPECT_EQ(animation->Frames().Count(), 1);
  pass.Append({big});
  // With true, the new frame is cut to the animation's 8 wide and the animation keeps its size.
  EXPECT_EQ(animation->Frames()[1].Width(), 8);
  EXPECT_EQ(animation->Width(), 8);
  pass.Append({big});
  // With false, the animation grows to the picture's 16 x 12.
  EXPECT_EQ(animation->Width(), 16);
  EXPECT_EQ(animation->Height(), 12);
  EXPECT_EQ(prompts.sizeQuestions, 3);

  // A cancelled palette question after "change the size" keeps the size.
  auto small = test::MakeAnimation(Recipe().Frames(1).Width(8).Height(6));
  test::RecordingPrompts asking;
  asking.trimAnswers = {false};
  asking.paletteAnswers = {std::nullopt};
  TImportPass(*small, asking, true).Append({big});
  EXPECT_EQ(small->Width(), 8);
  EXPECT_EQ(small->Frames().Count(), 1);
}

TEST_F(ImportPassTest, AnimatedGifs) {
  // Three frames with delays 7, 8 and 9, so the timing can be followed after import.
  const std::string walk = Gif("walk.gif", Recipe().Frames(3).Width(16).Height(12).Delays({7, 8, 9}));
  const std::string still = Gif("still.gif", Recipe().Frames(1).Width(16).Height(12));

  // First into an empty document: it becomes the animation, timing and all.
  TGIFImage empty;
  TImportPass first(empty, prompts, false);
  first.Append({walk, walk});
  // The first file replaces the empty document; the second copy's three frames are appended at 3,
  // 4 and 5.
  EXPECT_EQ(prompts.events, (Events{"replaced walk.gif", "added 3 walk.gif", "added 4 walk.gif", "added 5 walk.gif"}));
  // Frame 2 keeps its delay of 9 from the source file.
  EXPECT_EQ(empty.Frames()[2].ControlBlock()->Delay(), 9);

  // After a still picture of the same pass, its frames are appended rather
  // than replacing the frames added before.
  TGIFImage fresh;
  test::RecordingPrompts later;
  later.stored.useDefaults = true;
  TImportPass(fresh, later, false).Append({still, walk});
  EXPECT_EQ(later.events, (Events{"added 0 still.gif", "added 1 walk.gif", "added 2 walk.gif", "added 3 walk.gif"}));
}

TEST_F(ImportPassTest, VideoReaderKinds) {
  // A lossless JPEG and the first frame of an AVI file.
  Bitmap picture(12, 8, PixelFormat::Bits24);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x)
      picture.SetPixel(x, y, RGB(x * 20, y * 30, 99));
  // The colour of each pixel follows from its position, so the pixel read back below can be
  // checked against the source exactly.
  test::WriteLosslessJpeg(Path("still.ljp"), picture);
  test::AviRecipe recipe;
  test::WriteTestAvi(Path("clip.avi"), recipe);
  // Only a "RIFF" tag with nothing after it, which must fail as Unreadable while the other files
  // are still added.
  test::WriteBytes(Path("text.avi"), {'R', 'I', 'F', 'F'});
  TGIFImage animation;
  TImportPass(animation, prompts, false).Append({Path("still.ljp"), Path("clip.avi"), Path("text.avi")});
  EXPECT_EQ(prompts.events, (Events{"added 0 still.ljp", "added 1 clip.avi"}));
  ASSERT_EQ(prompts.failures.size(), 1u);
  EXPECT_EQ(prompts.failures[0].kind, PictureFailure::Unreadable);
  // The first frame of the video became the picture, grown to its size.
  EXPECT_EQ(animation.Width(), recipe.width);
  EXPECT_EQ(animation.Height(), recipe.height);
  TGIFSubImage& first = animation.Frames()[0];
  const Palette colors = first.FramePalette();
  // PixelAt gives an index into the frame's palette. The colour it names must equal the source
  // pixel at (5, 3) exactly.
  EXPECT_EQ(EntryColor(colors[first.PixelAt(5, 3)]), picture.Pixel(5, 3));
}

TEST_F(ImportPassTest, NewFirstFrameTakesTheTransparencyOfTheOneBehind) {
  auto animation = test::MakeAnimation(Recipe().Frames(2).Width(16).Height(12).Transparent({0, 1}));
  std::vector<bool> selection = {false, false};
  // With nothing selected, the picture becomes the new frame 0, in front of two transparent
  // frames.
  TImportPass(*animation, prompts, true).Insert({Picture("a.png")}, selection);
  const TGIFGraphicControlExtension* control = animation->Frames()[0].ControlBlock();
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(control->Transparent());
  // The new frame uses the same transparent colour as the frame that was first before it.
  EXPECT_EQ(control->TransparentColor(), animation->Frames()[1].ControlBlock()->TransparentColor());
}

// A see-through area stays see-through however many colours the picture
// has: a full table still makes room for the transparent entry.
TEST_F(ImportPassTest, SeeThroughPixelsStayTransparentWithAFullTable) {
  // Colours spread so widely that every entry of the reduced table is used.
  test::TestPicture photo{64, 48, {}, {}};
  for (int y = 0; y < photo.height; ++y)
    for (int x = 0; x < photo.width; ++x) {
      photo.colors.push_back(RGB(std::uint8_t(x * 4), std::uint8_t(y * 5), std::uint8_t((x * y) % 251)));
      // The 16 columns on the left are fully transparent.
      photo.alpha.push_back(x < 16 ? 0 : 255);
    }
  // 255 opaque colours: with the transparent one, exactly a table's worth.
  test::TestPicture indexed{16, 17, {}, {}};
  for (int i = 0; i < 16 * 17; ++i) {
    // Entries 0 to 15 are transparent; the rest give red values i - 16 clamped to 0..254, which is
    // 255 distinct opaque colours. The last entry, i = 271, is clamped to 254, a repeat.
    indexed.colors.push_back(RGB(std::uint8_t(std::min(std::max(i - 16, 0), 254)), 10, 20));
    indexed.alpha.push_back(i < 16 ? 0 : 255);
  }
  const struct {
    int paletteType, dither;
  } settings[] = {{2, 0}, {2, 1}, {0, 0}, {1, 1}};
  for (const test::TestPicture* picture : {&photo, &indexed})
    for (const auto& setting : settings) {
      SCOPED_TRACE(std::to_string(picture->width) + " wide, palette type " + std::to_string(setting.paletteType) +
                   ", dither " + std::to_string(setting.dither));
      test::WriteBytes(Path("clear.png"), test::EncodePicture(*picture, "PNG", {"", true}));
      test::RecordingPrompts local;
      // Only paletteType and dither vary between runs; every other stored value stays the same.
      local.stored = {setting.paletteType, 256, setting.dither, 256, true};
      TGIFImage animation;
      TImportPass(animation, local, false).Append({Path("clear.png")});
      ASSERT_EQ(animation.Frames().Count(), 1);
      TGIFSubImage& frame = animation.Frames()[0];
      ASSERT_TRUE(frame.HasTransparency());
      const int transparent = frame.ControlBlock()->TransparentIndex();
      for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x)
          ASSERT_EQ(frame.PixelAt(x, y) == transparent, picture->alpha[std::size_t(y * picture->width + x)] == 0)
              << x << "," << y;
    }
}

} // namespace
} // namespace avuz
