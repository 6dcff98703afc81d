/*
 * Tests for the animation editor's frame list, run through the editor's own handlers and commands:
 * selecting rows, the delay, disposal and transparency controls, the loop count, and removing and
 * moving frames. Each test builds an animation with a Recipe, opens it through the fixture, drives
 * handlers such as lvFilesSelectItem or DispatchCommand, and then checks both the frames in the
 * document and the values the controls show. Opening leaves row 0 selected. Edits made by the user
 * set Modified, while selecting or refreshing the controls must not.
 */
#include <gtest/gtest.h>
#include <numeric>

#include "app_fixtures.h"
#include "command_table.h"
#include "gif/animation_edits.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"

namespace avuz {
namespace {

using test::Recipe;

class FrameEditingTest : public test::EditorTest {
protected:
  // Indexes the document's frame list directly, so edits made through it bypass the editor's
  // handlers.
  TGIFSubImage& Frame(int i) { return editor.Document().Frames()[i]; }
  // Dereferences the control block without a check; frames opened with a delay of -1 have none
  // until they are selected, so call this only once a block exists.
  int DelayOf(int i) { return Frame(i).ControlBlock()->Delay(); }
  int DisposalOf(int i) { return Frame(i).ControlBlock()->Disposal(); }
  // The colour index frame i was filled with, telling frames apart.
  int Identity(int i) { return Frame(i).PixelAt(0, 0); }
};

TEST_F(FrameEditingTest, SelectingARowShowsItsFrame) {
  // Delays are in hundredths of a second: 10, 7 and 250 show as 0.1, 0.07 and 2.5 seconds. Frame
  // 1's block makes index 0 transparent while its pixels use index 1, so its still stays opaque.
  OpenAnimation(Recipe().Frames(3).Delays({10, 7, 250}).Transparent({1}).Disposal(dcPrevious));
  Select({1});
  EXPECT_DOUBLE_EQ(editor.Controls().delaySeconds, 0.07);
  EXPECT_EQ(editor.Controls().disposalIndex, dcPrevious);
  EXPECT_EQ(editor.PreviewCaption(), "Preview - Frame 2");
  ASSERT_TRUE(editor.Controls().transparentColor.has_value());
  EXPECT_EQ(*editor.Controls().transparentColor, editor.Document().GlobalMap().ColorAt(0));
  EXPECT_EQ(editor.Controls().transparentIndex, 0);
  const QImage& still = editor.StillImage();
  ASSERT_EQ(still.size(), QSize(4, 3));
  const TColor colour = editor.Document().GlobalMap().ColorAt(1);
  // Frame 1 is filled with index 1, so the still's first pixel must be global colour 1 converted
  // to RGB.
  EXPECT_EQ(still.pixel(0, 0), qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)));

  // Adding row 2 to the selection moves the preview to that frame and counts the rows in the
  // caption.
  editor.lvFilesSelectItem(2, true);
  EXPECT_EQ(editor.PreviewCaption(), "Preview - Frame 3 (2 selected)");
  EXPECT_DOUBLE_EQ(editor.Controls().delaySeconds, 2.5);
  EXPECT_FALSE(editor.Modified());
  // An edit of the selection keeps naming the frame the still shows.
  editor.cboDisposalChange(dcBackground);
  EXPECT_EQ(editor.PreviewCaption(), "Preview - Frame 3 (2 selected)");
}

// Delays 10, 20, 20, 30 with rows 1 to 3 selected differ, so the delay control reports them as
// mixed.
TEST_F(FrameEditingTest, TakingARowOutOfTheSelectionUpdatesTheCaptionAndTheValues) {
  OpenAnimation(Recipe().Frames(4).Delays({10, 20, 20, 30}));
  Select({1});
  for (int row : {2, 3})
    editor.lvFilesSelectItem(row, true);
  EXPECT_EQ(editor.PreviewCaption(), "Preview - Frame 4 (3 selected)");
  EXPECT_TRUE(editor.Controls().delayMixed);

  // The frame on show leaves: the first one left is shown, and the two left
  // share their delay.
  editor.lvFilesSelectItem(3, false);
  // Rows 1 and 2 remain, both with delay 20, so the control shows 0.2 seconds and is no longer
  // mixed.
  EXPECT_EQ(editor.PreviewCaption(), "Preview - Frame 2 (2 selected)");
  EXPECT_FALSE(editor.Controls().delayMixed);
  EXPECT_DOUBLE_EQ(editor.Controls().delaySeconds, 0.2);
  const TColor second = editor.Document().GlobalMap().ColorAt(Identity(1));
  EXPECT_EQ(editor.StillImage().pixel(0, 0), qRgb(GetRValue(second), GetGValue(second), GetBValue(second)));

  // Another frame leaves: the one on show stays.
  editor.lvFilesSelectItem(0, true);
  // Row 0 was just added and is on show; removing row 2 leaves rows 0 (delay 10) and 1 (delay 20),
  // which are mixed again.
  editor.lvFilesSelectItem(2, false);
  EXPECT_EQ(editor.PreviewCaption(), "Preview - Frame 1 (2 selected)");
  EXPECT_TRUE(editor.Controls().delayMixed);
}

TEST_F(FrameEditingTest, TheStillShowsTransparentPixelsAsTheBackground) {
  // Frame 0 is filled with index 0, which its control block makes transparent.
  OpenAnimation(Recipe().Frames(2).Transparent({0}));
  EXPECT_EQ(qAlpha(editor.StillImage().pixel(0, 0)), 0);
  Select({1});
  // Frame 1 has no transparent index, so the same pixel is fully opaque.
  EXPECT_EQ(qAlpha(editor.StillImage().pixel(0, 0)), 255);
}

TEST_F(FrameEditingTest, DisposalCodesBeyondTheListLeaveTheBoxAlone) {
  OpenAnimation(Recipe().Frames(2).Disposal(dcBackground));
  // Code 6 is written straight into the block, outside every item of the disposal box.
  Frame(1).ControlBlock()->SetDisposal(6);
  Select({0});
  Select({1});
  // The box keeps frame 0's value, because it has no item to show for code 6.
  EXPECT_EQ(editor.Controls().disposalIndex, dcBackground);
  // Selecting only displays the code; it must not rewrite it.
  EXPECT_EQ(DisposalOf(1), 6);
}

TEST_F(FrameEditingTest, AFrameWithoutControlBlockGetsOneThatPlaysTheSame) {
  // A delay of -1 makes the recipe leave frame 1 without a control block.
  const QString path = OpenAnimation(Recipe().Frames(2).Delays({30, -1}));
  ASSERT_EQ(Frame(1).ControlBlock(), nullptr);
  Select({1});
  ASSERT_NE(Frame(1).ControlBlock(), nullptr);
  // The created block has delay 0 and no disposal, and it does not count as a user edit.
  EXPECT_EQ(DelayOf(1), 0);
  EXPECT_EQ(DisposalOf(1), dcNone);
  EXPECT_DOUBLE_EQ(editor.Controls().delaySeconds, 0);
  EXPECT_EQ(editor.Controls().disposalIndex, 0);
  EXPECT_FALSE(editor.Controls().transparentColor.has_value());
  EXPECT_EQ(editor.Controls().transparentIndex, 0);
  EXPECT_FALSE(editor.Modified());
}

TEST_F(FrameEditingTest, DelayGoesToEverySelectedFrameTruncatedToHundredths) {
  OpenAnimation(Recipe().Frames(4).Delays({10, 10, 10, -1}));
  Select({1, 3});
  struct Case {
    double seconds;
    int stored;
  };
  // Each case gives seconds and the stored hundredths. Values are truncated, not rounded: 0.077
  // gives 7 and 1.999 gives 199. They are clamped at 65535, so 1000 seconds stores the same as
  // 655.35.
  for (Case c : {Case{0.5, 50}, Case{0.29, 29}, Case{0.077, 7}, Case{1.999, 199}, Case{0, 0}, Case{655.35, 65535},
                 Case{1000, 65535}}) {
    editor.spinDelayChange(c.seconds);
    EXPECT_EQ(DelayOf(1), c.stored) << c.seconds;
    EXPECT_EQ(DelayOf(3), c.stored) << c.seconds;
  }
  // Frames 0 and 2 are not selected and keep their delay of 10.
  EXPECT_EQ(DelayOf(0), 10);
  EXPECT_EQ(DelayOf(2), 10);
  EXPECT_TRUE(editor.Modified());
  // After the last case the control shows the clamped maximum rather than the 1000 that was
  // entered.
  EXPECT_DOUBLE_EQ(editor.Controls().delaySeconds, kMaxDelaySeconds);
}

TEST_F(FrameEditingTest, DisposalGoesToEverySelectedFrame) {
  OpenAnimation(Recipe().Frames(3).Disposal(dcKeep));
  Select({0, 2});
  // The box item index is the disposal code itself, so item 3 is dcPrevious.
  editor.cboDisposalChange(3);
  EXPECT_EQ(DisposalOf(0), dcPrevious);
  EXPECT_EQ(DisposalOf(1), dcKeep);
  EXPECT_EQ(DisposalOf(2), dcPrevious);
  EXPECT_TRUE(editor.Modified());
  // Typed text that is no item changes no frame.
  editor.cboDisposalChange(-1);
  EXPECT_EQ(DisposalOf(0), dcPrevious);
}

TEST_F(FrameEditingTest, LoopControlsStoreBrowserPlayCounts) {
  // Repeat(std::nullopt) builds the animation without a stored repeat count.
  OpenAnimation(Recipe().Frames(2).Repeat(std::nullopt));
  // Choosing a counted loop when no count is stored writes nothing and is no edit.
  editor.optLoopForeverClick(false);
  EXPECT_EQ(test::StoredRepeatCount(editor.Document()), std::nullopt);
  EXPECT_FALSE(editor.Modified());
  editor.spinPlayTimesChange(3);
  // The stored count is the number of plays minus one: 3 plays store 2, and 4 store 3.
  EXPECT_EQ(test::StoredRepeatCount(editor.Document()), 2);
  editor.spinPlayTimesChange(4);
  EXPECT_EQ(test::StoredRepeatCount(editor.Document()), 3);
  EXPECT_EQ(GetLoopCount(editor.Document()), 4);
  // A changed count is saved with the file, so it asks to be saved.
  EXPECT_TRUE(editor.Modified());
  editor.optLoopForeverClick(true);
  // Looping forever stores a repeat count of 0.
  EXPECT_EQ(test::StoredRepeatCount(editor.Document()), 0);
  editor.optLoopForeverClick(false);
  editor.spinPlayTimesChange(1);
  // One play needs no repeat, so the loop block is removed altogether.
  EXPECT_EQ(test::LoopBlockCount(editor.Document()), 0);
  EXPECT_EQ(GetLoopCount(editor.Document()), 1);
  editor.spinPlayTimesChange(kMaxPlayCount + 5);
  EXPECT_EQ(editor.Controls().playTimes, kMaxPlayCount);
  // Play counts above kMaxPlayCount are clamped, and the clamped count stores 65535.
  EXPECT_EQ(test::StoredRepeatCount(editor.Document()), 65535);
}

TEST_F(FrameEditingTest, ACountSurvivesSaveAndReopen) {
  const QString path = OpenAnimation(Recipe().Frames(2).Repeat(std::nullopt));
  editor.optLoopForeverClick(false);
  editor.spinPlayTimesChange(5);
  editor.DispatchCommand(cmdSave);
  // Five plays are written to the file as a stored count of 4.
  EXPECT_EQ(test::StoredRepeatCount(*test::ReadGif(path)), 4);
  editor.DispatchCommand(cmdNew);
  // Queues the answer that the fixture's open dialog will return for cmdOpen.
  ui.openAnswers.push_back(path);
  editor.DispatchCommand(cmdOpen);
  EXPECT_FALSE(editor.Controls().loopForever);
  // Reading the stored 4 back shows 5 plays.
  EXPECT_EQ(editor.Controls().playTimes, 5);
}

TEST_F(FrameEditingTest, ImageTransparencyMakesEveryFrameTransparentAndClearing) {
  OpenAnimation(Recipe().Frames(3).Delays({10, -1, 20}).Disposal(dcKeep));
  editor.chkAnimationTransClick(true);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(Frame(i).ControlBlock(), nullptr);
    EXPECT_TRUE(Frame(i).ControlBlock()->Transparent()) << i;
    // Making the image transparent also switches every frame to background disposal, replacing
    // dcKeep.
    EXPECT_EQ(DisposalOf(i), dcBackground) << i;
  }
  // Frame 1 had no control block. The one created here gets a delay of 100, unlike the delay of 0
  // that selecting creates.
  EXPECT_EQ(DelayOf(1), 100);
  EXPECT_TRUE(editor.DocumentTransparent());
  EXPECT_TRUE(editor.Modified());

  editor.chkAnimationTransClick(false);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(Frame(i).HasTransparency()) << i;
    // Clearing the switch removes transparency but leaves the background disposal in place.
    EXPECT_EQ(DisposalOf(i), dcBackground) << i;
  }
  EXPECT_FALSE(editor.DocumentTransparent());
}

TEST_F(FrameEditingTest, SelectionShowsTheDocumentSwitchNotTheFrames) {
  OpenAnimation(Recipe().Frames(2));
  editor.chkAnimationTransClick(true);
  // A frame made opaque behind the box's back does not untick it.
  Frame(1).ControlBlock()->SetTransparent(false);
  Select({1});
  EXPECT_TRUE(editor.Controls().imageTransparency);
  // The checkbox follows the document-wide switch, so frame 1 stays opaque while the box stays
  // ticked.
  EXPECT_FALSE(Frame(1).HasTransparency());
}

TEST_F(FrameEditingTest, TransparencyWithoutContentOnlyTicksTheBox) {
  // No animation is open, so there are no frames to change.
  editor.chkAnimationTransClick(true);
  EXPECT_TRUE(editor.Controls().imageTransparency);
  EXPECT_FALSE(editor.DocumentTransparent());
  EXPECT_FALSE(editor.Modified());
}

TEST_F(FrameEditingTest, RemoveRefusesToLeaveNoFrame) {
  OpenAnimation(Recipe().Frames(1));
  editor.DispatchCommand(cmdRemoveFrame);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].icon, UserInterface::Icon::Warning);
  EXPECT_EQ(ui.messages[0].caption, "Can't Delete Frame");
  EXPECT_EQ(ui.messages[0].text, "The image must have at least one frame.");
  EXPECT_EQ(editor.Document().Frames().Count(), 1);

  OpenAnimation(Recipe().Frames(3));
  editor.DispatchCommand(cmdSelectAll);
  // With every row selected, removal would leave no frame, so it is refused with the same warning
  // as before.
  editor.DispatchCommand(cmdRemoveFrame);
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(editor.Document().Frames().Count(), 3);
  EXPECT_FALSE(editor.Modified());
}

TEST_F(FrameEditingTest, RemoveDeletesSelectedFramesAndRenumbers) {
  OpenAnimation(Recipe().Frames(5));
  Select({1, 2});
  editor.DispatchCommand(cmdRemoveFrame);
  // Removing rows 1 and 2 of five leaves the frames filled with 0, 3 and 4.
  ASSERT_EQ(editor.Document().Frames().Count(), 3);
  EXPECT_EQ(Identity(0), 0);
  EXPECT_EQ(Identity(1), 3);
  EXPECT_EQ(Identity(2), 4);
  ASSERT_EQ(editor.Rows().size(), 3u);
  EXPECT_EQ(editor.Rows()[0].caption, "Frame 1 - walk.gif");
  EXPECT_EQ(editor.Rows()[1].caption, "Frame 2 - walk.gif");
  EXPECT_EQ(editor.Rows()[2].caption, "Frame 3 - walk.gif");
  // Captions are renumbered from 1, and the selection falls back to row 0.
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  EXPECT_TRUE(editor.Modified());

  Select({2});
  editor.DispatchCommand(cmdRemoveFrame);
  // After removing the last row, the selection moves to the row that is now last.
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(Identity(1), 3);
}

TEST_F(FrameEditingTest, RemovingTheFirstFramesKeepsTheLoopCount) {
  OpenAnimation(Recipe().Frames(4).Repeat(0));
  Select({0, 1});
  editor.DispatchCommand(cmdRemoveFrame);
  // Frames 0 and 1 were removed, yet the animation still loops forever.
  EXPECT_EQ(Identity(0), 2);
  EXPECT_TRUE(editor.Controls().loopForever);
  EXPECT_EQ(GetLoopCount(editor.Document()), 0);
}

TEST_F(FrameEditingTest, MoveExchangesFramesAndRowsAndKeepsTheLoopFirst) {
  OpenAnimation(Recipe().Frames(3).Repeat(4));
  // Double-clicking marks row 0 and leaves the selection on row 0.
  editor.lvFilesDblClick(0);
  editor.DispatchCommand(cmdMoveDown);
  EXPECT_EQ(Identity(0), 1);
  EXPECT_EQ(Identity(1), 0);
  // The swap must not duplicate or drop the loop block: there is still one, with count 4.
  EXPECT_EQ(test::LoopBlockCount(editor.Document()), 1);
  EXPECT_EQ(test::StoredRepeatCount(editor.Document()), 4);
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  // The marker travels with its frame to row 1, while the captions keep their position numbers.
  EXPECT_EQ(editor.Rows()[0].ownTransparency, 0);
  EXPECT_EQ(editor.Rows()[1].ownTransparency, 1);
  EXPECT_EQ(editor.Rows()[0].caption, "Frame 1 - walk.gif");
  EXPECT_EQ(editor.Rows()[1].caption, "Frame 2 - walk.gif");
  EXPECT_EQ(editor.PreviewCaption(), "Preview - Frame 2");
  EXPECT_TRUE(editor.Modified());

  editor.DispatchCommand(cmdMoveDown);
  EXPECT_EQ(Identity(2), 0);
  // Once the frame is last, moving down is disabled, and dispatching it again changes nothing.
  EXPECT_FALSE(editor.CommandEnabled(cmdMoveDown));
  editor.DispatchCommand(cmdMoveDown);
  EXPECT_EQ(Identity(2), 0);
  editor.DispatchCommand(cmdMoveUp);
  editor.DispatchCommand(cmdMoveUp);
  EXPECT_EQ(Identity(0), 0);
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  EXPECT_FALSE(editor.CommandEnabled(cmdMoveUp));
}

TEST_F(FrameEditingTest, SelectAllSelectsEveryRow) {
  OpenAnimation(Recipe().Frames(2));
  editor.DispatchCommand(cmdSelectAll);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1}));
  EXPECT_EQ(editor.PreviewCaption(), "Preview - Frame 2 (2 selected)");
  // With both rows selected, moving down is disabled.
  EXPECT_FALSE(editor.CommandEnabled(cmdMoveDown));
}

TEST_F(FrameEditingTest, SelectingManyRowsAtOnceShowsOnlyTheLastOfThem) {
  // Each frame shown is rendered: showing every row of a long animation in
  // turn held the window for seconds.
  OpenAnimation(Recipe().Frames(40).Delays(std::vector<int>(40, -1)));
  int shown = 0;
  QObject::connect(&editor, &TAnimationEditor::previewChanged, [&] { ++shown; });
  editor.DispatchCommand(cmdSelectAll);
  // At most two preview updates for the whole selection, not one for each row.
  EXPECT_LE(shown, 2);
  EXPECT_EQ(editor.PreviewCaption(), "Preview - Frame 40 (40 selected)");
  // Every frame selected got its control block, as one by one.
  for (int i = 0; i < 40; ++i)
    EXPECT_NE(Frame(i).ControlBlock(), nullptr) << i;
  EXPECT_FALSE(editor.Modified());

  shown = 0;
  // Fills rows with 1 to 38, so the batch deselection leaves only rows 0 and 39 selected.
  std::vector<int> rows(38);
  std::iota(rows.begin(), rows.end(), 1);
  editor.lvFilesSelectItems(rows, false);
  EXPECT_LE(shown, 2);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 39}));
}

TEST_F(FrameEditingTest, DoubleClickTogglesTheMarkerOnly) {
  OpenAnimation(Recipe().Frames(2));
  editor.lvFilesDblClick(1);
  EXPECT_EQ(editor.Rows()[1].ownTransparency, 1);
  editor.lvFilesDblClick(1);
  EXPECT_EQ(editor.Rows()[1].ownTransparency, 0);
  // Row 7 does not exist, so the double-click is ignored.
  editor.lvFilesDblClick(7);
  EXPECT_FALSE(editor.Modified());
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
}

TEST_F(FrameEditingTest, ProgramSetControlsRunNoHandler) {
  OpenAnimation(Recipe().Frames(2).Delays({30, 60}));
  // Selection sets the delay and disposal controls of frame 2 and must
  // not write them to frame 1, which stays selected.
  editor.lvFilesSelectItem(1, true);
  EXPECT_EQ(DelayOf(0), 30);
  EXPECT_EQ(DelayOf(1), 60);
  EXPECT_FALSE(editor.Modified());
}

} // namespace
} // namespace avuz
