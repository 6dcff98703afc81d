#include <gtest/gtest.h>
#include <vector>

#include "optimize/animation_optimizer.h"
#include "optimize/color_map_optimizer.h"
#include "optimize/frame_merge.h"
#include "optimize/opaque_crop.h"
#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_painter.h"
#include "gif/gif_text_blocks.h"
#include "raster/canvas.h"
#include "support/gif_fixtures.h"
#include "support/optimize_animations.h"

namespace avuz {
namespace {

using test::AddControl;
using test::AddFrame;
using test::Pixels;

// A 4×2 screen with a global table of four colours.
std::unique_ptr<TGIFImage> Screen(int colors = 4) {
  auto image = std::make_unique<TGIFImage>();
  for (int i = 0; i < colors; ++i)
    image->GlobalMap().Append(RGB(std::uint8_t(i * 60), std::uint8_t(i), 7));
  return image;
}

const std::vector<std::uint8_t> kPicture{0, 1, 2, 3, 3, 2, 1, 0};

struct HandOnCase {
  const char* name;
  int firstDelay;  // -1: no control block
  int firstDisposal;
  int secondDelay;
  int expectedDelay;
};

class DelayHandedOn : public ::testing::TestWithParam<HandOnCase> {};

// The second frame repeats the first: merged to nothing, trimmed away, and
// the first shows on for as long as the second was shown.
TEST_P(DelayHandedOn, ToThePictureThatStaysShown) {
  const HandOnCase& c = GetParam();
  auto image = Screen();
  TGIFSubImage& first = AddFrame(*image, 0, 0, 4, 2, kPicture);
  if (c.firstDelay >= 0)
    AddControl(first, c.firstDelay, c.firstDisposal);
  AddControl(AddFrame(*image, 0, 0, 4, 2, kPicture), c.secondDelay, 1);
  OptimizeAnimation(*image, osMergePixels | osTrimFrames);
  ASSERT_EQ(image->Frames().Count(), 1);
  ASSERT_NE(image->Frames()[0].ControlBlock(), nullptr);
  EXPECT_EQ(image->Frames()[0].ControlBlock()->Delay(), c.expectedDelay);
  EXPECT_EQ(Pixels(image->Frames()[0]), kPicture);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DelayHandedOn,
    ::testing::Values(HandOnCase{"summed", 30, 1, 50, 80},
                      // No control block and delays 0 and 1 are shown for 10 hundredths.
                      HandOnCase{"without_control_block", -1, 0, 50, 60}, HandOnCase{"short_delays", 0, 0, 1, 20},
                      HandOnCase{"largest_sum", 65000, 0, 535, 65535}),
    [](const auto& info) { return info.param.name; });

// Together the two delays would not fit into one delay field, and a
// shortened one would end the picture early: the second frame stays, as one
// transparent pixel shown for its own time.
TEST(TrimFrames, ADelayThatWouldNotFitIsNotHandedOn) {
  auto image = Screen();
  AddControl(AddFrame(*image, 0, 0, 4, 2, kPicture), 65000, dcNone);
  AddControl(AddFrame(*image, 0, 0, 4, 2, kPicture), 536, dcKeep);
  const auto before = test::PlayedTimeline(*image);
  OptimizeAnimation(*image, osMergePixels | osTrimFrames);
  ASSERT_EQ(image->Frames().Count(), 2);
  EXPECT_EQ(image->Frames()[0].ControlBlock()->Delay(), 65000);
  const TGIFSubImage& second = image->Frames()[1];
  ASSERT_TRUE(second.HasTransparency());
  EXPECT_EQ(second.ControlBlock()->Delay(), 536);
  EXPECT_EQ(Pixels(second), (std::vector<std::uint8_t>{second.ControlBlock()->TransparentIndex()}));
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimeline(*image), true));
}

TEST(TrimFrames, FrameRestoredToBackgroundKeepsItsRectangle) {
  auto image = Screen();
  AddFrame(*image, 0, 0, 4, 2, kPicture);
  TGIFSubImage& sprite = AddFrame(*image, 0, 0, 4, 2, {3, 3, 3, 3, 3, 1, 3, 3});
  AddControl(sprite, 10, dcBackground, 3);
  TGIFSubImage& kept = AddFrame(*image, 0, 0, 4, 2, {3, 3, 3, 3, 3, 1, 3, 3});
  AddControl(kept, 10, dcKeep, 3);
  OptimizeAnimation(*image, osTrimFrames);
  EXPECT_EQ(sprite.Width(), 4);
  EXPECT_EQ(sprite.Height(), 2);
  EXPECT_EQ(kept.Left(), 1);
  EXPECT_EQ(kept.Top(), 1);
  EXPECT_EQ(kept.Width(), 1);
  EXPECT_EQ(kept.Height(), 1);
  EXPECT_EQ(Pixels(kept), std::vector<std::uint8_t>{1});
}

// Its time shows the disposal of the frame before it: it stays, as small
// as a frame can be.
TEST(OptimizeAnimation, LeavesADocumentWithoutPicturesAsItIs) {
  // Only a control block in a frame of its own: dropping it would leave a
  // document that cannot be written.
  auto image = Screen();
  image->Header().SetScreenWidth(4);
  image->Header().SetScreenHeight(2);
  image->Frames().Add(std::make_unique<TGIFSubImage>(image.get()));
  AddControl(image->Frames()[0], 200, 0, 1);
  const auto before = test::Save(*image);
  OptimizeAnimation(*image, AllOptimizeOptions);
  EXPECT_EQ(test::Save(*image), before);
}

// The wizard optimises a copy whose pixels the document shares: steps that
// only read a frame's pixels must leave them shared.
TEST(OptimizeAnimation, StepsThatOnlyReadPixelsLeaveThemShared) {
  auto image = Screen();
  image->Header().SetScreenWidth(4);
  image->Header().SetScreenHeight(2);
  AddControl(AddFrame(*image, 0, 0, 4, 2, kPicture), 10, dcNone);
  AddControl(AddFrame(*image, 0, 0, 4, 2, {3, 2, 1, 0, 0, 1, 2, 3}), 10, dcNone);
  TGIFImage copy;
  copy.Assign(image.get());
  OptimizeAnimation(copy, osCleanup);
  for (int k = 0; k < 2; ++k)
    EXPECT_TRUE(copy.Frames()[k].SharesIndices(image->Frames()[k])) << "frame " << k;
}

TEST(TrimFrames, AFrameReachingBeyondTheScreenKeepsItsPlace) {
  auto image = Screen();
  image->Header().SetScreenWidth(4);
  image->Header().SetScreenHeight(2);
  TGIFSubImage& frame = AddFrame(*image, 2, 0, 4, 2, {1, 1, 1, 1, 1, 1, 1, 2});
  AddControl(frame, 10, 0, 1);
  image->Header().SetScreenWidth(4);
  OptimizeAnimation(*image, osTrimFrames);
  EXPECT_EQ(image->Width(), 4);
  EXPECT_EQ(frame.Left(), 2);
  EXPECT_EQ(frame.Width(), 4);
}

TEST(MergeFrames, TheRestartFrameOfALaterLoopBlockIsNotMerged) {
  // From the second pass on, frame 1 is drawn over frame 2, not frame 0:
  // made transparent against frame 0 it would show frame 2 instead.
  auto image = Screen();
  for (const std::uint8_t color : {0, 0, 1})
    AddControl(AddFrame(*image, 0, 0, 4, 2, std::vector<std::uint8_t>(8, color)), 50, dcKeep);
  image->Frames()[1].Extensions().Insert(0, std::make_unique<TGIFAppExtNSLoop>(image->Frames()[1]));
  OptimizeAnimation(*image, osMergePixels);
  EXPECT_FALSE(image->Frames()[1].HasTransparency());
  EXPECT_EQ(Pixels(image->Frames()[1]), std::vector<std::uint8_t>(8, 0));
}

TEST(OptimizeAnimation, TransparencyChangesReachEveryControlBlock) {
  // A reader takes the flag from any block and the index from the first: a
  // change made to the first block alone came back differently on reading.
  auto build = [] {
    auto image = Screen();
    AddControl(AddFrame(*image, 0, 0, 4, 2, kPicture), 10, dcKeep);
    // Index 3 is transparent but not shown, so it is dropped.
    TGIFSubImage& frame = AddFrame(*image, 0, 0, 4, 2, {0, 1, 2, 2, 2, 2, 1, 0});
    AddControl(frame, 10, dcKeep).SetTransparentIndex(3);
    auto second = std::make_unique<TGIFGraphicControlExtension>(frame);
    second->SetTransparent(true);
    second->SetTransparentIndex(3);
    frame.Extensions().Add(std::move(second));
    return test::Load(test::Save(*image));
  };
  const auto before = test::PlayedTimeline(*build());
  for (const TOptimizeOptions options : {TOptimizeOptions(osCleanup), AllOptimizeOptions}) {
    auto image = build();
    OptimizeAnimation(*image, options);
    EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimeline(*test::Load(test::Save(*image))), true)) << int(options);
  }
  auto merged = build();
  ASSERT_EQ(RunColorMapOptimizer(*merged), 0);
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimeline(*test::Load(test::Save(*merged))), true));
}

TEST(OptimizeAnimation, TheBackgroundColourSurvivesTableChanges) {
  // A frame restored to the background is filled with the header's colour,
  // which no pixel shows: sorting or merging the tables must keep it.
  auto build = [] {
    auto image = Screen();
    image->Header().SetBackgroundIndex(3);
    AddControl(AddFrame(*image, 1, 0, 2, 2, {0, 1, 1, 0}), 10, dcBackground);
    AddControl(AddFrame(*image, 0, 0, 1, 1, {2}), 10, dcKeep);
    return image;
  };
  auto original = build();
  const TColor background = original->BackgroundColor();
  const auto before = test::PlayedTimeline(*original);

  auto sorted = build();
  OptimizeAnimation(*sorted, osColorMaps);
  EXPECT_EQ(sorted->BackgroundColor(), background);
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimeline(*test::Load(test::Save(*sorted))), true));

  auto merged = build();
  EXPECT_EQ(RunColorMapOptimizer(*merged), 0);
  EXPECT_EQ(merged->BackgroundColor(), background);
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimeline(*test::Load(test::Save(*merged))), true));
}

TEST(TrimFrames, EmptyPauseAfterRestoredFrameShrinksToOnePixel) {
  auto image = Screen();
  AddControl(AddFrame(*image, 0, 0, 4, 2, kPicture), 10, dcBackground);
  TGIFSubImage& pause = AddFrame(*image, 0, 0, 4, 2, std::vector<std::uint8_t>(8, 2));
  AddControl(pause, 100, dcKeep, 2);
  OptimizeAnimation(*image, osTrimFrames);
  ASSERT_EQ(image->Frames().Count(), 2);
  EXPECT_EQ(pause.Width() * pause.Height(), 1);
  EXPECT_EQ(pause.ControlBlock()->Delay(), 100);
}

TEST(CropToOpaque, CutsTransparentBordersAndClearsAnInvisibleFrame) {
  auto image = Screen();
  TGIFSubImage& frame = AddFrame(*image, 2, 3, 4, 3, {0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 3, 0});
  AddControl(frame, 5, 1, 0);
  CropToOpaque(frame);
  EXPECT_EQ(frame.Left(), 3);
  EXPECT_EQ(frame.Top(), 4);
  EXPECT_EQ(Pixels(frame), (std::vector<std::uint8_t>{1, 2, 0, 3}));

  TGIFSubImage& invisible = AddFrame(*image, 0, 0, 2, 2, {1, 1, 1, 1});
  AddControl(invisible, 5, 1, 1);
  CropToOpaque(invisible);
  EXPECT_TRUE(invisible.IsEmpty());
  EXPECT_EQ(invisible.Extensions().Count(), 0);
}

TEST(MergeWithPrevious, NeverAgainstFramesThatDoNotStay) {
  for (int disposal : {dcBackground, dcPrevious}) {
    auto image = Screen();
    AddControl(AddFrame(*image, 0, 0, 4, 2, kPicture), 10, disposal);
    TGIFSubImage& second = AddFrame(*image, 0, 0, 4, 2, kPicture);
    MergeWithPrevious(second, &image->Frames()[0]);
    EXPECT_EQ(Pixels(second), kPicture);
    EXPECT_EQ(second.ControlBlock(), nullptr);
  }
}

// Frames restoring the picture before them are passed over down to frame
// 0, which is the last candidate even when it restores too.
TEST(MergeFrames, WalksBackOverFramesRestoringThePrevious) {
  for (int firstDisposal : {dcKeep, dcPrevious}) {
    auto image = Screen();
    AddControl(AddFrame(*image, 0, 0, 4, 2, kPicture), 10, firstDisposal);
    AddControl(AddFrame(*image, 0, 0, 4, 2, {3, 3, 3, 3, 3, 3, 3, 3}), 10, dcPrevious);
    AddControl(AddFrame(*image, 1, 0, 2, 1, {0, 0}), 10, dcPrevious);
    TGIFSubImage& last = AddFrame(*image, 0, 0, 4, 2, {0, 1, 1, 3, 3, 2, 1, 0});
    OptimizeAnimation(*image, osMergePixels);
    if (firstDisposal == dcKeep) {
      ASSERT_NE(last.ControlBlock(), nullptr);
      const std::uint8_t t = last.ControlBlock()->TransparentIndex();
      EXPECT_TRUE(last.ControlBlock()->Transparent());
      EXPECT_EQ(Pixels(last), (std::vector<std::uint8_t>{t, t, 1, t, t, t, t, t}));
    } else {
      EXPECT_EQ(last.ControlBlock(), nullptr);
    }
  }
}

TEST(MergeWithPrevious, NewTransparentColourGoesToTheFramesTable) {
  // A local table gets black appended.
  auto image = Screen();
  AddFrame(*image, 0, 0, 4, 2, kPicture);
  TGIFSubImage& local = AddFrame(*image, 0, 0, 4, 2, kPicture, 4);
  for (int i = 0; i < 4; ++i)
    local.LocalMap().SetColorAt(i, image->GlobalMap().ColorAt(3 - i));
  local.Indices()[0] = 3;  // the same colour as the previous pixel, by another index
  MergeWithPrevious(local, &image->Frames()[0]);
  EXPECT_EQ(local.LocalMap().Count(), 5);
  EXPECT_EQ(local.LocalMap().ColorAt(4), RGB(0, 0, 0));
  EXPECT_EQ(local.ControlBlock()->TransparentIndex(), 4);
  EXPECT_EQ(local.Indices()[0], 4);
  EXPECT_EQ(local.Indices()[1], 1);
}

// A frame on the global table shares another frame's transparent index,
// unless it shows that index itself: then black is appended, and with a
// full table the frame stays as it is.
TEST(MergeWithPrevious, SharesATransparentIndexOnlyWhenTheFrameDoesNotShowIt) {
  struct Case {
    int globalColors;
    std::vector<std::uint8_t> pixels;
    int expectedIndex;  // -1: not merged
    int expectedTableSize;
  };
  const std::vector<std::uint8_t> withoutThree{0, 1, 2, 2, 2, 2, 1, 0};
  const std::vector<std::uint8_t> withThree{0, 1, 2, 3, 2, 2, 1, 0};
  for (const Case& c : {Case{4, withoutThree, 3, 4}, Case{4, withThree, 4, 5}, Case{256, withThree, -1, 256}}) {
    auto image = Screen(c.globalColors);
    AddFrame(*image, 0, 0, 4, 2, withThree);
    AddControl(AddFrame(*image, 0, 0, 1, 1, {0}), 10, dcKeep, 3);
    TGIFSubImage& frame = AddFrame(*image, 0, 0, 4, 2, c.pixels);
    MergeWithPrevious(frame, &image->Frames()[0]);
    EXPECT_EQ(image->GlobalMap().Count(), c.expectedTableSize);
    if (c.expectedIndex < 0) {
      EXPECT_EQ(frame.ControlBlock(), nullptr);
      EXPECT_EQ(Pixels(frame), c.pixels);
      continue;
    }
    EXPECT_EQ(frame.ControlBlock()->TransparentIndex(), c.expectedIndex);
    EXPECT_EQ(frame.Indices()[3], c.pixels[3] == 3 ? c.expectedIndex : 2);
  }
}

TEST(MergeWithPrevious, FullLocalTableWithoutTransparencyIsLeftAlone) {
  auto image = Screen();
  AddFrame(*image, 0, 0, 4, 2, kPicture, 256);
  TGIFSubImage& frame = AddFrame(*image, 0, 0, 4, 2, kPicture, 256);
  OptimizeAnimation(*image, osMergePixels | osTrimFrames);
  EXPECT_EQ(Pixels(frame), kPicture);
  EXPECT_EQ(frame.LocalMap().Count(), 256);
  EXPECT_EQ(frame.ControlBlock(), nullptr);
}

TEST(Cleanup, DropsUnusedTransparencyAndDisposalThatTheNextFrameCovers) {
  auto image = Screen();
  const std::vector<std::uint8_t> withoutOne{0, 0, 2, 3, 3, 2, 0, 0};
  TGIFGraphicControlExtension& covered = AddControl(AddFrame(*image, 0, 0, 4, 2, withoutOne), 10, dcBackground, 1);
  // Covered, but the next frame restores what this disposal leaves.
  TGIFGraphicControlExtension& beforeRestore = AddControl(AddFrame(*image, 0, 0, 4, 2, kPicture), 10, dcBackground);
  // Covered by a transparent frame.
  TGIFGraphicControlExtension& underTransparent = AddControl(AddFrame(*image, 0, 0, 4, 2, kPicture), 10, dcPrevious);
  AddControl(AddFrame(*image, 0, 0, 4, 2, kPicture), 10, dcKeep, 3);
  OptimizeAnimation(*image, osCleanup);
  EXPECT_FALSE(covered.Transparent());
  EXPECT_EQ(covered.Disposal(), dcNone);
  EXPECT_EQ(beforeRestore.Disposal(), dcBackground);
  EXPECT_EQ(underTransparent.Disposal(), dcPrevious);
}

template <typename Extension>
int CountOf(const TGIFSubImage& frame) {
  int count = 0;
  for (const auto& extension : frame.Extensions())
    count += dynamic_cast<const Extension*>(extension.get()) != nullptr;
  return count;
}

template <typename Extension>
Extension& Add(TGIFSubImage& frame) {
  auto extension = std::make_unique<Extension>(frame);
  Extension& added = *extension;
  frame.Extensions().Add(std::move(extension));
  return added;
}

TEST(Cleanup, RemovesInvisibleBlocksAndKeepsTheLoopingBlockThatPlays) {
  auto image = Screen();
  // Each smaller than the one before: no frame covers another.
  for (int i = 0; i < 4; ++i)
    AddFrame(*image, 0, 0, 4 - i, 2, kPicture);
  TGIFImageList& frames = image->Frames();
  Add<TGIFCommentExtension>(frames[0]);
  Add<TGIFTextExtension>(frames[1]);
  Add<TGIFUnknownAppExtension>(frames[1]);
  // Played from frame 2 on: the painter meets this one first.
  Add<TGIFAppExtNSLoop>(frames[2]).SetRepeatCount(5);
  Add<TGIFAppExtNSLoop>(frames[3]);
  AddControl(frames[0], 0, dcKeep);
  AddControl(frames[1], 0, dcBackground);
  AddControl(frames[2], 0, dcKeep);
  AddControl(frames[3], 7, dcKeep);
  // Nothing of this frame reaches the file.
  image->AddFrame(std::make_unique<TGIFSubImage>(image.get()));
  OptimizeAnimation(*image, osCleanup);
  ASSERT_EQ(frames.Count(), 4);
  EXPECT_EQ(frames[0].Extensions().Count(), 0);
  EXPECT_EQ(frames[1].Extensions().Count(), 1);
  EXPECT_EQ(frames[1].ControlBlock()->Disposal(), dcBackground);
  ASSERT_EQ(frames[2].Extensions().Count(), 1);
  EXPECT_EQ(CountOf<TGIFAppExtNSLoop>(frames[2]), 1);
  EXPECT_EQ(frames[3].Extensions().Count(), 1);
  EXPECT_EQ(frames[3].ControlBlock()->Delay(), 7);
}

TEST(Cleanup, StillPictureLosesLoopingAndPlainControlBlock) {
  for (bool userInput : {false, true}) {
    auto image = Screen();
    TGIFSubImage& frame = AddFrame(*image, 0, 0, 4, 2, kPicture);
    Add<TGIFAppExtNSLoop>(frame);
    auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
    control->SetDelay(40);
    control->SetDisposal(dcBackground);
    if (userInput) {
      // Only reading sets the flag: a block that asks for user input.
      MemoryStream stream;
      stream.Write(std::vector<std::uint8_t>{0x21, 0xF9, 4, 0x0A, 40, 0, 0, 0}.data(), 8);
      stream.Seek(0);
      control->LoadFromStream(stream);
    }
    frame.Extensions().Add(std::move(control));
    OptimizeAnimation(*image, osCleanup);
    EXPECT_EQ(CountOf<TGIFAppExtNSLoop>(frame), 0);
    EXPECT_EQ(CountOf<TGIFGraphicControlExtension>(frame), userInput ? 1 : 0);
  }
}

TEST(ColorMapsOption, SortsEveryTableByUseAndDropsUnusedColours) {
  auto image = Screen();
  AddFrame(*image, 0, 0, 4, 2, {2, 2, 2, 0, 0, 2, 0, 2});
  TGIFSubImage& local = AddFrame(*image, 0, 0, 2, 1, {1, 1}, 3);
  const TColor localColor = local.LocalMap().ColorAt(1);
  const TColor mostUsed = image->GlobalMap().ColorAt(2);
  OptimizeAnimation(*image, osColorMaps);
  EXPECT_EQ(image->GlobalMap().Count(), 2);
  EXPECT_EQ(image->GlobalMap().ColorAt(0), mostUsed);
  EXPECT_EQ(Pixels(image->Frames()[0]), (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 0, 1, 0}));
  EXPECT_EQ(local.LocalMap().Count(), 1);
  EXPECT_EQ(local.LocalMap().ColorAt(0), localColor);
}

// The first frame's indices 2 and 3 lie beyond the two-colour global table:
// they are written only because the second frame's four-colour table sets
// the depth of every frame without a table. Sorting that table down to the
// one colour it shows, trimming away its invisible frame or dropping its
// empty frame would leave a document that cannot be saved.
TEST(OptimizeAnimation, KeepsTheTableDepthThatPixelsBeyondTheGlobalTableNeed) {
  const struct {
    TOptimizeOptions options;
    int width;  // of the second frame; 0: empty
  } cases[] = {{osColorMaps, 4}, {osTrimFrames, 4}, {osCleanup, 0}};
  for (const auto& c : cases) {
    auto image = Screen(2);
    AddFrame(*image, 0, 0, 4, 2, kPicture);
    TGIFSubImage& lender = AddFrame(*image, 0, 0, c.width, 2, std::vector<std::uint8_t>(8, 0), 4);
    if (c.width > 0)
      AddControl(lender, 5, dcKeep, 0);
    ASSERT_NO_THROW(test::Save(*image));
    OptimizeAnimation(*image, c.options);
    EXPECT_NO_THROW(test::Save(*image)) << "options " << int(c.options);
    EXPECT_EQ(Pixels(image->Frames()[0]), kPicture);
  }
}

TEST(OptimizeAnimation, ReportsProgressOverSixStepsPerFrame) {
  auto image = Screen();
  for (int i = 0; i < 3; ++i)
    AddFrame(*image, 0, 0, 4, 2, kPicture);
  std::vector<std::pair<TProgressStage, int>> reports;
  image->OnProgress = [&](TProgressStage stage, int percent, const std::string& message) {
    EXPECT_EQ(message, "Optimizing...");
    reports.push_back({stage, percent});
  };
  OptimizeAnimation(*image, osMergePixels);
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports.front(), std::make_pair(TProgressStage::psStarting, 0));
  EXPECT_EQ(reports.back(), std::make_pair(TProgressStage::psEnding, 100));
  // Unselected phases count 3 steps at once: 3 of 18 is 16 %.
  EXPECT_EQ(reports[1], std::make_pair(TProgressStage::psRunning, 16));
  EXPECT_EQ(reports[reports.size() - 2], std::make_pair(TProgressStage::psRunning, 100));
  for (std::size_t i = 2; i + 1 < reports.size(); ++i)
    EXPECT_LE(reports[i - 1].second, reports[i].second);
}

TEST(OptimizeAnimation, HoldsPaintersWhileItRunsAndReleasesThemOnFailure) {
  auto image = Screen();
  AddFrame(*image, 0, 0, 4, 2, kPicture);
  AddFrame(*image, 0, 0, 4, 2, kPicture);
  TCanvas canvas;
  canvas.Picture = Bitmap(4, 2, PixelFormat::Bits32);
  TGIFPainter* playing = image->CreatePainter(nullptr, canvas, poThreaded | poAnimate | poLoop, {0, 0, 4, 2});
  ASSERT_NE(playing, nullptr);
  playing->Resume();
  int started = 0;
  image->OnProgress = [&](TProgressStage stage, int, const std::string&) {
    EXPECT_EQ(image->PainterCount(), 0);
    started += image->CreatePainter(nullptr, canvas, poAnimate, {0, 0, 4, 2}) != nullptr;
    if (stage == TProgressStage::psRunning)
      throw GIFException("stopped by the listener");
  };
  EXPECT_THROW(OptimizeAnimation(*image, osCleanup), GIFException);
  EXPECT_EQ(started, 0);
  image->OnProgress = nullptr;
  TGIFPainter* later = image->CreatePainter(nullptr, canvas, poAnimate, {0, 0, 4, 2});
  ASSERT_NE(later, nullptr);
  later->Execute();
}

} // namespace
} // namespace avuz
