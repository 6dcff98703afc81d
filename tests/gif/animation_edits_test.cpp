/*
 * Tests the frame edits of an animated GIF, mostly on images built by MakeAnimation from a Recipe,
 * whose frame i is filled with index i. The delay and disposal setters create a graphic control
 * block when a frame has none. SetLoopCount and GetLoopCount translate between plays and the
 * stored repeat count, which is plays minus one, with 0 meaning forever and no block meaning one
 * play. NormaliseAnimation is checked to fill an empty global table with the web palette, move or
 * drop stray looping blocks, keep one control block per frame and preserve disposals. Swapping,
 * reordering, deleting and moving selected frames must leave the looping block on the first frame.
 */
#include <gtest/gtest.h>

#include "support/animation_recipe.h"
#include "gif/animation_edits.h"
#include "gif/animation_frames.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using test::Recipe;
using test::LoopBlockCount;
using test::MakeAnimation;
using test::StoredRepeatCount;

// Counts graphic control blocks among the frame's extensions; a frame can hold more than one
// before normalising.
int ControlBlocks(const TGIFSubImage& frame) {
  int count = 0;
  for (const auto& extension : frame.Extensions())
    count += dynamic_cast<const TGIFGraphicControlExtension*>(extension.get()) != nullptr;
  return count;
}

TEST(AnimationEdits, DelayAndDisposalCreateTheControlBlockOnDemand) {
  // Delays of -1 give frames with no control block, so the setters below have to create one.
  auto image = MakeAnimation(Recipe().Frames(2).Delays({-1, -1}).Repeat(std::nullopt));
  TGIFSubImage& first = image->Frames()[0];
  SetFrameDelay(first, 50);
  ASSERT_NE(first.ControlBlock(), nullptr);
  EXPECT_EQ(first.ControlBlock()->Delay(), 50);
  // A block created by SetFrameDelay starts with background disposal.
  EXPECT_EQ(first.ControlBlock()->Disposal(), dcBackground);
  SetFrameDisposal(first, dcPrevious);
  EXPECT_EQ(first.ControlBlock()->Disposal(), dcPrevious);
  // Setting the disposal reuses the block made for the delay instead of adding a second.
  EXPECT_EQ(ControlBlocks(first), 1);

  TGIFSubImage& second = image->Frames()[1];
  SetFrameDisposal(second, dcKeep);
  EXPECT_EQ(second.ControlBlock()->Disposal(), dcKeep);
  // A block created by SetFrameDisposal starts with delay 0.
  EXPECT_EQ(second.ControlBlock()->Delay(), 0);
  // The 16-bit field holds at most 655.35 seconds.
  SetFrameDelay(second, 100000);
  // 100000 is clamped to 0xFFFF rather than wrapping to 100000 - 65536 = 34464.
  EXPECT_EQ(second.ControlBlock()->Delay(), 0xFFFF);
}

// One row of the loop table: the repeat count stored before, the play count typed, and the count
// expected afterwards; nullopt means no looping block.
struct LoopCase {
  const char* name;
  std::optional<int> storedBefore;
  int typed;
  std::optional<int> storedAfter;
};

class LoopCountTest : public ::testing::TestWithParam<LoopCase> {};

// The count typed is how often a browser plays the animation; the block
// stores the repetitions after the first pass, with or without a block.
TEST_P(LoopCountTest, StoresPlaysMinusOneAndReadsItBack) {
  const LoopCase& c = GetParam();
  auto image = MakeAnimation(Recipe().Frames(2).Repeat(c.storedBefore));
  SetLoopCount(*image, c.typed);
  EXPECT_EQ(StoredRepeatCount(*image), c.storedAfter);
  EXPECT_LE(LoopBlockCount(*image), 1);
  // Typed counts above kMaxPlayCount read back as kMaxPlayCount, because the stored repeat field
  // saturates.
  const int expectedRead = c.typed > kMaxPlayCount ? kMaxPlayCount : c.typed;
  EXPECT_EQ(GetLoopCount(*image), expectedRead);
}

// For example, FourWithBlock stores 4 - 1 = 3 over the old 2, OnceRemovesTheBlock drops the block
// because one play needs no repeat, and BeyondTheFieldIsClamped stores 65535 for 70000.
INSTANTIATE_TEST_SUITE_P(
    Counts, LoopCountTest,
    ::testing::Values(LoopCase{"ThreeWithoutBlock", std::nullopt, 3, 2}, LoopCase{"FourWithBlock", 2, 4, 3},
                      LoopCase{"OnceRemovesTheBlock", 5, 1, std::nullopt},
                      LoopCase{"OnceWithoutBlockAddsNone", std::nullopt, 1, std::nullopt},
                      LoopCase{"ForeverWithoutBlock", std::nullopt, 0, 0}, LoopCase{"ForeverWithBlock", 7, 0, 0},
                      LoopCase{"TwoStoresOne", std::nullopt, 2, 1}, LoopCase{"LargestCount", 0, 65536, 65535},
                      LoopCase{"BeyondTheFieldIsClamped", 0, 70000, 65535}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationEdits, GetLoopCountReadsWhatFilesStore) {
  EXPECT_EQ(GetLoopCount(*MakeAnimation(Recipe().Repeat(std::nullopt))), 1);
  EXPECT_EQ(GetLoopCount(*MakeAnimation(Recipe().Repeat(0))), 0);
  EXPECT_EQ(GetLoopCount(*MakeAnimation(Recipe().Repeat(2))), 3);
  // The largest stored value, 65535, reads as 65535 + 1 = 65536 plays.
  EXPECT_EQ(GetLoopCount(*MakeAnimation(Recipe().Repeat(65535))), 65536);
  // An image with no frames has no block and reads as a single play.
  EXPECT_EQ(GetLoopCount(TGIFImage()), 1);
  // Setting what was read keeps the stored count, so opening never changes it.
  for (int stored : {0, 1, 2, 99, 65535}) {
    auto image = MakeAnimation(Recipe().Repeat(stored));
    // Round trip: setting the count just read must store the same value, including 0 for forever
    // and the largest 65535.
    SetLoopCount(*image, GetLoopCount(*image));
    EXPECT_EQ(StoredRepeatCount(*image), stored);
  }
}

TEST(AnimationEdits, ALoopBlockOnALaterFrameIsTheCountShownAndTheOneChanged) {
  // Browsers honour it there, and a save moves it to the first frame.
  auto image = MakeAnimation(Recipe().Frames(3).Repeat(std::nullopt));
  // Puts a block for 3 plays, stored as 2, on frame 2 instead of the first frame.
  AddLoopExtension(*image, 2, 3);
  EXPECT_EQ(GetLoopCount(*image), 3);
  for (int chosen : {1, 5}) {
    // Each pass starts from a fresh saved and reloaded copy, so the two chosen counts cannot
    // affect each other.
    auto copy = test::Load(test::Save(*image));
    SetLoopCount(*copy, chosen);
    NormaliseAnimation(*copy, false, 0);
    auto saved = test::Load(test::Save(*copy));
    EXPECT_EQ(GetLoopCount(*saved), chosen);
    // Choosing 1 play removes the block, so the saved file has none.
    EXPECT_EQ(LoopBlockCount(*saved), chosen == 1 ? 0 : 1);
  }
}

TEST(AnimationEdits, AddLoopExtensionPutsTheBlockFirst) {
  auto image = MakeAnimation(Recipe().Frames(2).Repeat(std::nullopt));
  // One play needs no block, so nothing is added.
  AddLoopExtension(*image, 1, 1);
  EXPECT_EQ(LoopBlockCount(*image), 0);
  AddLoopExtension(*image, 1, 5);
  // The block for 5 plays becomes the frame's first extension and stores 4 repeats.
  auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(&image->Frames()[1].Extensions()[0]);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->RepeatCount(), 4);
}

TEST(AnimationEdits, SwapFramesKeepsTheLoopBlockOnTheFirstFrame) {
  auto image = MakeAnimation(Recipe().Frames(3).Repeat(4));
  // After the swap, frame 0 shows old frame 1, yet the looping block is still the first extension
  // of frame 0.
  SwapFrames(0, 1, *image);
  EXPECT_EQ(image->Frames()[0].PixelAt(0, 0), 1);
  EXPECT_EQ(image->Frames()[1].PixelAt(0, 0), 0);
  EXPECT_EQ(LoopBlockCount(*image), 1);
  EXPECT_EQ(StoredRepeatCount(*image), 4);
  EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(&image->Frames()[0].Extensions()[0]), nullptr);

  // Swapping two later frames leaves the stored count untouched.
  SwapFrames(2, 1, *image);
  EXPECT_EQ(image->Frames()[1].PixelAt(0, 0), 2);
  EXPECT_EQ(image->Frames()[2].PixelAt(0, 0), 0);
  EXPECT_EQ(StoredRepeatCount(*image), 4);
}

TEST(NormaliseAnimation, GivesAnEmptyGlobalTableTheWebPalette) {
  TGIFImage image;
  test::AddFrame(image, 0, 0, 2, 2, {0, 1, 2, 3}, 4);
  NormaliseAnimation(image, false, 0);
  // An empty global table is filled with 216 web colours, the last of them white.
  EXPECT_EQ(image.GlobalMap().Count(), 216);
  EXPECT_EQ(image.GlobalMap().ColorAt(215), RGB(255, 255, 255));

  TGIFImage empty;
  NormaliseAnimation(empty, false, 0);
  // With no frames, the global table stays empty.
  EXPECT_EQ(empty.GlobalMap().Count(), 0);
}

TEST(NormaliseAnimation, AFrameWithoutAnyTableStaysBlackWhenSavedAndPlayed) {
  // Browsers show such pixels black; the web palette would colour them.
  for (bool forPlayback : {false, true}) {
    TGIFImage image;
    test::AddFrame(image, 0, 0, 2, 2, {0, 1, 2, 3}, 4);
    // This frame is added without a colour count, and its pixels must compose as black, not as web
    // palette colours.
    test::AddFrame(image, 0, 0, 2, 1, {1, 3});
    NormaliseAnimation(image, forPlayback, 0);
    auto saved = test::Load(test::Save(image));
    // Composed over white, so black pixels come from the missing table and not from the
    // background.
    const std::vector<TComposedFrame> frames = ComposeAnimationFrames(*saved, RGB(255, 255, 255));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].Picture.Pixel(0, 0), RGB(0, 0, 0)) << forPlayback;
    EXPECT_EQ(frames[1].Picture.Pixel(1, 0), RGB(0, 0, 0)) << forPlayback;
  }
}

TEST(NormaliseAnimation, MovesAStrayLoopBlockToTheFirstFrameWithItsCount) {
  auto image = MakeAnimation(Recipe().Frames(3).Repeat(std::nullopt));
  AddLoopExtension(*image, 2, 3);
  NormaliseAnimation(*image, false, 0);
  EXPECT_EQ(LoopBlockCount(*image), 1);
  EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(&image->Frames()[0].Extensions()[0]), nullptr);
  // The stray block's 3 plays keep their stored value of 2 after moving to the first frame.
  EXPECT_EQ(StoredRepeatCount(*image), 2);
}

TEST(NormaliseAnimation, AStrayBlockGoesWhenTheFirstFrameHasOne) {
  auto image = MakeAnimation(Recipe().Frames(3).Repeat(6));
  AddLoopExtension(*image, 1, 3);
  NormaliseAnimation(*image, false, 0);
  EXPECT_EQ(LoopBlockCount(*image), 1);
  // The first frame's own count of 6 wins, and the stray block on frame 1 is dropped.
  EXPECT_EQ(StoredRepeatCount(*image), 6);
}

TEST(NormaliseAnimation, KeepsOnlyTheLastControlBlockOfAFrame) {
  auto image = MakeAnimation(Recipe().Frames(2));
  TGIFSubImage& frame = image->Frames()[1];
  // A second control block, delay 77, is appended after the frame's existing one.
  auto extra = std::make_unique<TGIFGraphicControlExtension>(frame);
  extra->SetDelay(77);
  frame.Extensions().Add(std::move(extra));
  ASSERT_EQ(ControlBlocks(frame), 2);
  NormaliseAnimation(*image, false, 0);
  ASSERT_EQ(ControlBlocks(frame), 1);
  auto* kept = dynamic_cast<TGIFGraphicControlExtension*>(&frame.Extensions()[frame.Extensions().Count() - 1]);
  ASSERT_NE(kept, nullptr);
  // The surviving block is the later one, still carrying delay 77.
  EXPECT_EQ(kept->Delay(), 77);
}

TEST(NormaliseAnimation, FullSizeTransparentFramesKeepTheirDisposalWhenWritten) {
  // Transparent pixels of a kept frame show the frame before: the file must
  // play after saving as it did before.
  for (const bool forPlayback : {false, true}) {
    auto image = MakeAnimation(Recipe().Frames(3).Transparent({0, 1}).Disposal(dcKeep));
    NormaliseAnimation(*image, forPlayback, 0);
    // Keep disposal survives on all three frames, both when normalising for writing and for
    // playback.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(image->Frames()[i].ControlBlock()->Disposal(), dcKeep) << i << (forPlayback ? " played" : " written");
  }
}

TEST(NormaliseAnimation, PlaybackShowsTheSwatchBehindASmallTransparentFirstFrame) {
  TGIFImage image;
  image.SetWidth(4);
  image.SetHeight(4);
  image.GlobalMap().Append(RGB(0, 0, 0));
  image.GlobalMap().Append(RGB(9, 9, 9));
  // A partly transparent 2x2 first frame at (1,1) leaves most of the 4x4 screen uncovered.
  test::AddControl(test::AddFrame(image, 1, 1, 2, 2, {0, 1, 1, 0}), 10, dcKeep, 0);
  test::AddFrame(image, 0, 0, 4, 4, std::vector<std::uint8_t>(16, 1));
  // Normalising for playback uses the given swatch colour as the background shown behind that
  // frame.
  NormaliseAnimation(image, true, RGB(10, 20, 30));
  EXPECT_EQ(image.BackgroundColor(), RGB(10, 20, 30));
}

} // namespace
} // namespace avuz

namespace avuz {
namespace {

// Frame i of MakeAnimation is filled with index i: its first pixel names it.
std::vector<int> FrameIdentities(const TGIFImage& image) {
  std::vector<int> identities;
  for (const auto& frame : image.Frames())
    identities.push_back(std::as_const(*frame).Indices()[0]);
  return identities;
}

TEST(AnimationEdits, ReorderFramesKeepsTheLoopingBlockFirst) {
  auto image = test::MakeAnimation(test::Recipe().Frames(4).Repeat(6));
  // The new order lists old positions, so old frame 2 comes first.
  ReorderFrames(*image, {2, 0, 3, 1});
  EXPECT_EQ(FrameIdentities(*image), (std::vector<int>{2, 0, 3, 1}));
  EXPECT_EQ(test::StoredRepeatCount(*image), 6);
  EXPECT_EQ(test::LoopBlockCount(*image), 1);
  // A duplicate index and a list of the wrong length are both rejected with invalid_argument.
  EXPECT_THROW(ReorderFrames(*image, {0, 0, 1, 2}), std::invalid_argument);
  EXPECT_THROW(ReorderFrames(*image, {0, 1}), std::invalid_argument);
}

// Deleting the first frame must not stop a looping animation looping.
TEST(AnimationEdits, DeleteFrameHandsTheLoopingBlockToTheNewFirstFrame) {
  auto image = test::MakeAnimation(test::Recipe().Frames(3).Repeat(0));
  // Deleting a middle frame leaves the block on frame 0.
  DeleteFrame(*image, 1);
  EXPECT_EQ(FrameIdentities(*image), (std::vector<int>{0, 2}));
  // Deleting the first frame must hand its forever-looping block, count 0, to old frame 2, the
  // only frame left.
  DeleteFrame(*image, 0);
  EXPECT_EQ(FrameIdentities(*image), (std::vector<int>{2}));
  EXPECT_EQ(GetLoopCount(*image), 0);
  EXPECT_EQ(test::LoopBlockCount(*image), 1);
  EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(&image->Frames()[0].Extensions()[0]), nullptr);
}

// One row: which frames are selected, the move, and the expected new order as old positions.
struct MoveCase {
  const char* name;
  std::vector<bool> selected;
  int step;  // -1 up, +1 down, else a drop target minus 100
  std::vector<int> order;
};

class MoveSelectionTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveSelectionTest, GivesTheNewOrder) {
  const MoveCase& c = GetParam();
  // Steps of -1 and +1 move the selection one place; any other value is a drop target offset by
  // 100.
  const std::vector<int> order =
      c.step == -1 || c.step == 1 ? OrderMovingSelection(c.selected, c.step) : OrderMovingSelectionTo(c.selected, c.step - 100);
  EXPECT_EQ(order, c.order);
}

// For example, BlockUp moves frames 1 and 2 together above frame 0, giving 1,2,0,3; AtTheEdgeStays
// leaves the last frame in place; DragToEnd with target 4 puts the selected 0 and 2 after the
// rest.
INSTANTIATE_TEST_SUITE_P(
    Table, MoveSelectionTest,
    ::testing::Values(MoveCase{"OneUp", {false, false, true, false}, -1, {0, 2, 1, 3}},
                      MoveCase{"BlockUp", {false, true, true, false}, -1, {1, 2, 0, 3}},
                      MoveCase{"ApartDown", {true, false, true, false}, 1, {1, 0, 3, 2}},
                      MoveCase{"AtTheEdgeStays", {false, false, false, true}, 1, {0, 1, 2, 3}},
                      MoveCase{"DragToFront", {false, true, false, true}, 100, {1, 3, 0, 2}},
                      MoveCase{"DragToEnd", {true, false, true, false}, 104, {1, 3, 0, 2}},
                      MoveCase{"DragOntoItself", {false, true, false, false}, 101, {0, 1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace avuz
