/*
 * Checks that the animation optimizer leaves animations playing as they did before. The inputs are
 * generated animations and GIFs that external command-line tools write into a temporary folder.
 * Every option combination, the colour table merge and the later recoding steps each run on a
 * fresh copy. Each result's played timeline is compared with the one taken before, both in memory
 * and after a save and reload. In the tool-made tests, Make writes each file and records its name
 * in files_. CheckAll then loads every recorded file and runs the same checks, so every Make call
 * has to come before CheckAll.
 */
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "optimize/animation_optimizer.h"
#include "optimize/changed_area.h"
#include "optimize/small_tables.h"
#include "optimize/table_order.h"
#include "optimize/table_tightening.h"
#include "optimize/color_map_optimizer.h"
#include "gif/frame_playback.h"
#include "common/stream.h"
#include "support/gif_fixtures.h"
#include "support/optimize_animations.h"
#include "support/temp_folder.h"

namespace avuz {
namespace {

using test::PlayedTimeline;
using test::SamePlayback;

// Assign builds a separate image, so each check changes only its own copy, and the caller's image
// stays as it was for the next option combination.
std::unique_ptr<TGIFImage> Copy(const TGIFImage& image) {
  auto copy = std::make_unique<TGIFImage>();
  copy->Assign(&image);
  return copy;
}

// The steps that follow the options for the smallest file: all loop passes
// play alike, also once written and read back.
void ExpectRecodingPlaysAsBefore(TGIFImage& image, bool timing) {
  // Three loop passes are recorded rather than one, so differences that only show when playback
  // wraps around are compared too.
  const auto before = test::PlayedTimelineOfPasses(image, 3);
  // The four steps run in this fixed order on the same image, and each one works on what the step
  // before it left.
  TightenColorTables(image);
  RecodeChangedAreas(image);
  OrderGlobalTableForNarrowCodes(image);
  GiveFramesSmallTables(image);
  EXPECT_TRUE(SamePlayback(before, test::PlayedTimelineOfPasses(image, 3), timing));
  // Saving and loading again checks that the recoded tables and areas survive the file format, not
  // only the in-memory image.
  EXPECT_TRUE(SamePlayback(before, test::PlayedTimelineOfPasses(*test::Load(test::Save(image)), 3), timing));
}

// Every option combination, the ineffective osReduceColors included, must
// leave the animation playing as before, also once written and read back.
void ExpectEveryCombinationPlaysAsBefore(const TGIFImage& original) {
  auto reference = Copy(original);
  // The reference timeline is taken once, and every combination is compared against it.
  const auto before = PlayedTimeline(*reference);
  // options runs from 0 to 31, which is every value five bits can take, and each value is passed
  // in as a TOptimizeOptions set.
  for (int options = 0; options < 32; ++options) {
    // Any failure inside the loop is labelled with the number of the combination that caused it.
    SCOPED_TRACE("options " + std::to_string(options));
    auto image = Copy(original);
    OptimizeAnimation(*image, TOptimizeOptions(options));
    // A still picture has no timing to keep.
    const bool timing = image->Frames().Count() > 1;
    EXPECT_TRUE(SamePlayback(before, PlayedTimeline(*image), timing));
    auto reread = test::Load(test::Save(*image));
    EXPECT_TRUE(SamePlayback(before, PlayedTimeline(*reread), timing));
    // The recoding steps then run on the optimized image itself, so they are checked against the
    // output of each combination.
    ExpectRecodingPlaysAsBefore(*image, timing);
  }
}

// The distinct colours that some frame shows, and whether some frame shows
// a transparent pixel: what a single table has to hold.
std::pair<std::size_t, bool> ColorsInUse(const TGIFImage& image) {
  // Colours are collected by value in a set, so the same colour at different indices or in
  // different frames' tables counts once. An index equal to the frame's transparent index only
  // sets the flag, and an index at or past the effective table's count is skipped. Example: table
  // {red, blue}, transparent index 1 and pixels 0, 1, 2 give one colour (red) with transparency
  // true, and index 2 is ignored.
  std::set<TColor> colors;
  bool transparency = false;
  for (const auto& frame : image.Frames()) {
    const TGIFColorMap& map = frame->EffectiveMap();
    const int transparent = TransparentIndexOf(*frame);
    for (std::size_t i = 0; i < frame->IndicesSize(); ++i) {
      const int index = frame->Indices()[i];
      if (index == transparent)
        transparency = true;
      else if (index < map.Count())
        colors.insert(map.ColorAt(index));
    }
  }
  return {colors.size(), transparency};
}

void ExpectMergeLosslessWhenColorsFit(const TGIFImage& original) {
  auto image = Copy(original);
  const auto before = PlayedTimeline(*image);
  const auto [colors, transparency] = ColorsInUse(*image);
  // When any frame shows transparency, one of the 256 entries is needed for it. So 255 colours fit
  // in that case, while 256 colours with transparency do not.
  const bool fits = colors <= (transparency ? 255u : 256u);
  const int mapped = RunColorMapOptimizer(*image);
  // The test expects the optimizer to return zero exactly when the colours fit. The colour count
  // is printed on mismatch.
  EXPECT_EQ(mapped == 0, fits) << colors << " colours in use";
  // Whether or not the colours fit, no frame may keep a local table afterwards.
  for (const auto& frame : image->Frames())
    EXPECT_EQ(frame->LocalMap().Count(), 0);
  // Playback is compared only when the colours fit, because merging more colours than one table
  // holds shows other colours.
  if (fits) {
    EXPECT_TRUE(SamePlayback(before, PlayedTimeline(*image), true));
    EXPECT_TRUE(SamePlayback(before, PlayedTimeline(*test::Load(test::Save(*image))), true));
    ExpectRecodingPlaysAsBefore(*image, true);
  }
}

// Each parameter is a named animation whose build function returns a fresh image, so every test
// starts from an unchanged input.
class GeneratedAnimation : public ::testing::TestWithParam<test::NamedAnimation> {};

TEST_P(GeneratedAnimation, PlaysAsBeforeWithEveryOptionCombination) {
  ExpectEveryCombinationPlaysAsBefore(*GetParam().build());
}

TEST_P(GeneratedAnimation, ColorTableMergeIsLosslessWhenColorsFit) {
  ExpectMergeLosslessWhenColorsFit(*GetParam().build());
}

// The picture import's road: sorted tables, then one table.
TEST_P(GeneratedAnimation, SortedTablesThenMergedPlayAsBefore) {
  auto image = GetParam().build();
  const auto before = PlayedTimeline(*image);
  // The full option set runs first, then the merge check runs on that result.
  OptimizeAnimation(*image, AllOptimizeOptions);
  ExpectMergeLosslessWhenColorsFit(*image);
  // ExpectMergeLosslessWhenColorsFit works on its own copy, so image here still holds only the
  // optimized result. That result is compared with the timeline from before optimization.
  EXPECT_TRUE(SamePlayback(before, PlayedTimeline(*image), image->Frames().Count() > 1));
}

// Each animation's name becomes its test name, so the names must be unique and valid as test
// names.
INSTANTIATE_TEST_SUITE_P(Table, GeneratedAnimation, ::testing::ValuesIn(test::OptimizerAnimations()),
                         [](const auto& info) { return info.param.name; });

// GIF files written by other programs, with their own ideas of disposal,
// transparency and colour tables.
class ToolMadeGif : public test::TempFolderTest {
protected:

  // The README's test command installs both tools; a developer's machine may lack them.
  static bool Installed(const std::string& tool) {
    // The shell's command -v exits with status zero only when the tool is found on the path, and
    // its output is discarded.
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
  }

  void Make(const std::string& tool, const std::string& name, const std::string& arguments) {
    // The command first changes into the test's temporary folder, so the tool arguments can use
    // bare file names.
    const std::string command = "cd " + Path("") + " && " + tool + " " + arguments + " >/dev/null 2>&1";
    // A failed ASSERT here only returns from Make, so the name is not recorded. CheckAll then sees
    // the fatal failure and checks nothing.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    files_.push_back(name);
  }

  void CheckAll() {
    if (HasFatalFailure()) return;
    for (const std::string& name : files_) {
      SCOPED_TRACE(name);
      auto image = test::Load(ReadWholeFile(Path(name)));
      // A failure here ends CheckAll, so the files after it go unchecked and a still picture never
      // reaches the combination checks.
      ASSERT_GT(image->Frames().Count(), 1);
      ExpectEveryCombinationPlaysAsBefore(*image);
      ExpectMergeLosslessWhenColorsFit(*image);
    }
  }

  std::vector<std::string> files_;
};

TEST_F(ToolMadeGif, ImageMagickAnimationsPlayAsBefore) {
  if (!Installed("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  // A resized base picture and three rolled clones give four frames that differ by small shifts.
  // The same list feeds both the plain file and the tool-optimized file.
  const std::string rolls = "rose: -resize 60% \\( +clone -roll +3+0 \\) \\( +clone -roll +3+1 \\) \\( +clone -roll +3+0 \\)";
  Make("convert", "roll.gif", rolls + " -set delay 8 -loop 0 roll.gif");
  Make("convert", "roll_optimized.gif", rolls + " -set delay 8 -loop 0 -layers Optimize roll_optimized.gif");
  // Two disposal variants with small boxes placed at offsets on a larger canvas, one over a
  // transparent background and one over yellow with a loop count of 2.
  Make("convert", "boxes_background.gif",
       "-delay 15 -dispose Background -size 48x32 xc:none \\( -size 12x12 xc:red -repage +5+5 \\) "
       "\\( -size 12x12 xc:blue -repage +20+10 \\) \\( -size 12x12 xc:green -repage +30+15 \\) -loop 0 boxes_background.gif");
  Make("convert", "boxes_previous.gif",
       "-delay 15 -dispose Previous -size 48x32 xc:yellow \\( -size 8x8 xc:red -repage +5+5 \\) "
       "\\( -size 8x8 xc:blue -repage +20+10 \\) -loop 2 boxes_previous.gif");
  Make("convert", "gradients.gif",
       "-size 64x48 -delay 5 gradient:red-blue \\( +clone -rotate 90 -resize 64x48! \\) gradient:green-yellow gradients.gif");
  Make("convert", "swirl_transparent.gif",
       "logo: -resize 20% \\( +clone -swirl 60 \\) \\( +clone -swirl 60 \\) -set delay 10 -layers OptimizeTransparency "
       "swirl_transparent.gif");
  // Frames from different source pictures, so each frame can end up with its own colour table.
  Make("convert", "mixed_tables.gif", "rose: \\( logo: -resize 70x46! \\) \\( rose: -negate \\) -set delay 10 mixed_tables.gif");
  CheckAll();
}

TEST_F(ToolMadeGif, GifsicleAnimationsPlayAsBefore) {
  if (!Installed("convert") || !Installed("gifsicle")) GTEST_SKIP() << "ImageMagick or gifsicle is not installed";
  Make("convert", "roll.gif",
       "rose: -resize 60% \\( +clone -roll +3+0 \\) \\( +clone -roll +3+1 \\) \\( +clone -roll +3+0 \\) -set delay 8 roll.gif");
  Make("gifsicle", "roll_o2.gif", "-O2 roll.gif -o roll_o2.gif");
  Make("gifsicle", "roll_previous.gif", "--disposal=previous -O1 roll.gif -o roll_previous.gif");
  Make("gifsicle", "roll_background.gif", "--disposal=background roll.gif -o roll_background.gif");
  Make("gifsicle", "roll_16.gif", "--colors 16 -O2 roll.gif -o roll_16.gif");
  // The first recorded file is roll.gif, the source made for the other tool. Erasing it leaves
  // only that tool's outputs to check.
  files_.erase(files_.begin());
  CheckAll();
}

} // namespace
} // namespace avuz
