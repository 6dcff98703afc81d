/*
 * Tests the wizard layer over the optimizer. OptimizeOptionsOf turns the six box choices into
 * option bits, and PrepareWorkingCopy copies a document into a working image. RunOptimization
 * optimizes that copy and, as the tests expect, returns for each frame kept the index of the
 * document frame it came from. Further tests stop a run through an atomic flag: it must throw
 * OperationCancelled right after the chosen progress report and leave the document untouched. A
 * flag that is never set must give the same bytes as no flag at all. DownloadSeconds is checked
 * against each listed connection rate.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "common/cancellation.h"
#include "common/gif_exception.h"
#include "gif/played_timeline.h"
#include "optimize/size_report.h"
#include "optimize/wizard_optimization.h"
#include "support/animation_recipe.h"
#include "support/gif_fixtures.h"
#include "support/optimize_animations.h"

namespace avuz {
namespace {

TEST(WizardOptimization, EachBoxGivesItsOptionBit) {
  struct Case {
    TOptimizationChoices choices;
    TOptimizeOptions options;
  };
  // The second and third boxes give no bit on their own. Empty braces, meaning default choices,
  // are expected to give colour maps, trimming and pixel merging together.
  const Case cases[] = {
      {{false, false, false, false, false, false}, 0},
      {{true, false, false, false, false, false}, osColorMaps},
      {{false, true, true, false, false, false}, 0},
      {{false, false, false, true, false, false}, osTrimFrames},
      {{false, false, false, false, true, false}, osMergePixels},
      {{false, false, false, false, false, true}, osCleanup},
      {{}, osColorMaps | osTrimFrames | osMergePixels},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OptimizeOptionsOf(c.choices), c.options);
}

TEST(WizardOptimization, NothingChosenWritesTheDocumentUnchanged) {
  for (const auto& animation : test::OptimizerAnimations()) {
    const auto document = animation.build();
    TGIFImage copy;
    // Only the working copy is optimized; the document is just read from.
    PrepareWorkingCopy(copy, *document);
    RunOptimization(copy, {false, false, false, false, false, false});
    // With nothing chosen, the saved bytes must match the document's exactly.
    EXPECT_EQ(test::Save(copy), test::Save(*document)) << animation.name;
  }
}

TEST(WizardOptimization, TheFrameChoicesPlayAsBeforeAndTheMergeLeavesOneTable) {
  for (const auto& animation : test::OptimizerAnimations()) {
    auto document = animation.build();
    TGIFImage copy;
    PrepareWorkingCopy(copy, *document);
    // The palette bit depth must carry over to the working copy.
    EXPECT_EQ(copy.PaletteBits(), document->PaletteBits());
    try {
      // The third box is off here; the merge runs on its own further down, after playback has been
      // compared.
      RunOptimization(copy, {true, true, false, true, true, true});
    } catch (const GIFException&) {
      continue;  // documents the optimizer refuses stay out of the comparison
    }
    // The comparison is made after a save and load, so what gets checked is the written file.
    EXPECT_TRUE(PlaysTheSame(*document, *test::Load(test::Save(copy)))) << animation.name;
    // More colours than one table holds show other colours once merged:
    // the wizard reports that as changed playback.
    RunOptimization(copy, {false, false, true, false, false, false});
    for (const auto& frame : copy.Frames())
      EXPECT_EQ(frame->LocalMap().Count(), 0) << animation.name;
  }
}

TEST(WizardOptimization, AnswersWhereEachFrameLeftCameFrom) {
  // Frame 1 repeats frame 0 and goes.
  auto document = test::MakeAnimation(test::Recipe().Frames(4).Width(4).Height(3));
  std::fill_n(document->Frames()[1].Indices(), document->Frames()[1].IndicesSize(), std::uint8_t(0));
  TGIFImage copy;
  PrepareWorkingCopy(copy, *document);
  // With the default choices the repeated frame 1 is dropped, and the result lists source frames
  // 0, 2 and 3. With nothing chosen all four frames stay, and an empty image gives an empty list.
  EXPECT_EQ(RunOptimization(copy, {}), (std::vector<int>{0, 2, 3}));
  TGIFImage kept;
  PrepareWorkingCopy(kept, *document);
  EXPECT_EQ(RunOptimization(kept, {false, false, false, false, false, false}), (std::vector<int>{0, 1, 2, 3}));
  TGIFImage empty;
  EXPECT_TRUE(RunOptimization(empty, {}).empty());
}

TEST(WizardOptimization, SortingAgainKeepsATransparentIndexPastTheTable) {
  // Sorting drops the unused transparent entry of the first frame's table;
  // sorting again after the frames were optimized made index 0 transparent.
  TGIFImage document;
  // The document is one row of eight pixels.
  document.Header().SetScreenWidth(8);
  document.Header().SetScreenHeight(1);
  // Equal counts: the optimizer's sort and the table's own order them
  // differently, so the second sort moves entries.
  test::AddControl(test::AddFrame(document, 0, 0, 8, 1, {0, 1, 1, 1, 2, 3, 3, 3}, 5), 10, 1, 4);
  test::AddControl(test::AddFrame(document, 0, 0, 8, 1, {0, 1, 1, 1, 2, 3, 3, 0}, 5), 10, 1, 4);
  TGIFImage copy;
  PrepareWorkingCopy(copy, document);
  RunOptimization(copy, {});
  // The result is compared after a save and load, so the written file is what gets checked.
  EXPECT_TRUE(PlaysTheSame(document, *test::Load(test::Save(copy))));
}

// An abandoned run ends within a frame's work of the stop, at the start,
// midway or at the end of the optimizer's passes, and the document it was
// copied from stays as it was.
TEST(WizardOptimization, AStoppedRunEndsAtOnceAndLeavesTheDocument) {
  // Forty frames give more than a hundred running reports (asserted below), so the four stop
  // points fall at distinct places.
  const auto document = test::MakeAnimation(test::Recipe().Frames(40).Width(16).Height(8));
  const std::vector<std::uint8_t> saved = test::Save(*document);
  const TOptimizationChoices every{true, true, true, true, true, true};
  int reports = 0;
  {
    TGIFImage copy;
    PrepareWorkingCopy(copy, *document);
    // This uninterrupted run only counts the psRunning reports.
    copy.OnProgress = [&](TProgressStage stage, int, const std::string&) { reports += stage == TProgressStage::psRunning; };
    RunOptimization(copy, every);
  }
  ASSERT_GT(reports, 100);
  // The stop points are: before the start with the flag already raised, the first report, the
  // middle and the last report. For example, with 120 reports the stops are 0, 1, 60 and 120.
  for (const int stopAt : {0, 1, reports / 2, reports}) {
    TGIFImage copy;
    PrepareWorkingCopy(copy, *document);
    // With stopAt 0 the flag starts raised, so the run must throw before any running report, and
    // reported stays at 0.
    std::atomic<bool> stop{stopAt == 0};
    int reported = 0;
    copy.OnProgress = [&](TProgressStage stage, int, const std::string&) {
      if (stage == TProgressStage::psRunning && ++reported == stopAt)
        stop = true;
    };
    EXPECT_THROW(RunOptimization(copy, every, &stop), OperationCancelled) << "stopped at " << stopAt;
    // Exact equality shows that no further running report follows the one that raised the flag.
    EXPECT_EQ(reported, stopAt);
    // The document's saved bytes must not change, whatever point the copy was stopped at.
    EXPECT_EQ(test::Save(*document), saved) << "stopped at " << stopAt;
  }
}

TEST(WizardOptimization, AFlagNeverRaisedChangesNoResult) {
  const TOptimizationChoices every{true, true, true, true, true, true};
  for (const auto& animation : test::OptimizerAnimations()) {
    const auto document = animation.build();
    TGIFImage plain, watched;
    PrepareWorkingCopy(plain, *document);
    PrepareWorkingCopy(watched, *document);
    // The flag is const and never raised, so only its presence differs from the plain run.
    const std::atomic<bool> stop{false};
    try {
      RunOptimization(plain, every);
    } catch (const GIFException&) {
      // A document the optimizer refuses must be refused in the same way when a flag is passed.
      EXPECT_THROW(RunOptimization(watched, every, &stop), GIFException) << animation.name;
      continue;
    }
    RunOptimization(watched, every, &stop);
    EXPECT_EQ(test::Save(watched), test::Save(plain)) << animation.name;
  }
}

TEST(DownloadTime, EveryRateIsInKilobitsPerSecond) {
  struct Case {
    const char* name;
    double seconds;
  };
  // 100 000 bytes are 800 000 bits.
  const Case cases[] = {{"28.8", 800.0 / 28.8}, {"56.6", 800.0 / 56.6}, {"DSL", 800.0 / 128}, {"T-1", 800.0 / 1544}};
  // The table must list exactly these four rates, in this order.
  ASSERT_EQ(ConnectionRates.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_STREQ(ConnectionRates[i].name, cases[i].name);
    // The expected seconds are 800 000 bits divided by the rate times 1000. For example, DSL at
    // 128 gives 800 / 128 = 6.25 s.
    EXPECT_NEAR(DownloadSeconds(100000, ConnectionRates[i].kilobitsPerSecond), cases[i].seconds, 1e-9);
  }
}

} // namespace
} // namespace avuz
