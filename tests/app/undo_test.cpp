/*
 * Tests the editor's undo history. UndoTest runs every edit in kEdits on a four-frame animation
 * with a chosen selection. It checks that undo restores the saved bytes, row captions and
 * selection and clears Modified, and that redo gives back the edited state. HistoryTest covers the
 * clean point set by Save, Save As, Open and New, merging of typed values, repeated commands,
 * edits that change nothing, and undo during playback. MoveFramesTest identifies frames by their
 * first pixel's index to follow moves and drags, and checks when thumbnails are kept or made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app_fixtures.h"
#include "command_table.h"
#include "gif/animation_edits.h"
#include "gif/gif_graphic_control.h"
#include "support/byte_compare.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using test::Recipe;

// label is the text that follows "&Undo " and "&Redo " in the command captions.
struct EditCase {
  const char* name;
  const char* label;
  std::vector<int> selection;
  std::function<void(TAnimationEditor&)> edit;
};

// Makes gtest print only the case name when a parameter is reported, instead of the struct's raw
// bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class UndoTest : public test::EditorTest, public ::testing::WithParamInterface<EditCase> {
protected:
  // Comparing saved bytes checks the whole document as written, not just the values the editor
  // shows.
  std::vector<std::uint8_t> DocumentBytes() { return test::Save(editor.Document()); }
  QStringList Captions() const {
    QStringList captions;
    for (const TFrameRow& row : editor.Rows())
      captions << row.caption;
    return captions;
  }
};

// The LoopCount edit changes the play count and turns loop-forever off in one lambda, yet the test
// expects a single "Loop Count" step. MoveFirstDown moves row 0, the first frame.
const EditCase kEdits[] = {
    {"Delay", "Change Delay", {1, 2}, [](TAnimationEditor& e) { e.spinDelayChange(1.25); }},
    {"Disposal", "Change Disposal", {1, 2}, [](TAnimationEditor& e) { e.cboDisposalChange(dcPrevious); }},
    {"LoopCount", "Loop Count", {1, 2}, [](TAnimationEditor& e) { e.spinPlayTimesChange(5), e.optLoopForeverClick(false); }},
    {"Transparency", "Transparency", {1, 2}, [](TAnimationEditor& e) { e.chkAnimationTransClick(true); }},
    {"Remove", "Remove Frames", {1, 2}, [](TAnimationEditor& e) { e.DispatchCommand(cmdRemoveFrame); }},
    {"MoveUp", "Move Frame", {2}, [](TAnimationEditor& e) { e.DispatchCommand(cmdMoveUp); }},
    {"MoveFirstDown", "Move Frame", {0}, [](TAnimationEditor& e) { e.DispatchCommand(cmdMoveDown); }},
};

TEST_P(UndoTest, UndoRestoresTheDocumentExactlyAndRedoDoesItAgain) {
  OpenAnimation(Recipe().Frames(4).Delays({10, 20, 30, 40}).Repeat(0));
  for (int row : GetParam().selection)
    editor.lvFilesSelectItem(row, true);
  // Row 0 is deselected unless the case lists it, so the selection is exactly the case's list, as
  // the check after undo expects.
  if (GetParam().selection[0] != 0)
    editor.lvFilesSelectItem(0, false);
  const auto before = DocumentBytes();
  const QStringList captionsBefore = Captions();
  // Before any edit, Undo is disabled and its caption carries no label.
  EXPECT_FALSE(editor.CommandEnabled(cmdUndo));
  EXPECT_EQ(editor.CommandCaption(cmdUndo), "&Undo");

  GetParam().edit(editor);
  const auto after = DocumentBytes();
  const QStringList captionsAfter = Captions();
  ASSERT_NE(after, before);
  EXPECT_TRUE(editor.Modified());
  EXPECT_TRUE(editor.CommandEnabled(cmdUndo));
  EXPECT_FALSE(editor.CommandEnabled(cmdRedo));
  EXPECT_EQ(editor.CommandCaption(cmdUndo), QString("&Undo ") + GetParam().label);

  // Undo must restore the bytes, the row captions and the selection, clear Modified, and pass its
  // label to Redo.
  editor.DispatchCommand(cmdUndo);
  EXPECT_EQ(DocumentBytes(), before);
  EXPECT_EQ(Captions(), captionsBefore);
  EXPECT_EQ(SelectedRows(), GetParam().selection);
  EXPECT_FALSE(editor.Modified());
  EXPECT_FALSE(editor.CommandEnabled(cmdUndo));
  EXPECT_TRUE(editor.CommandEnabled(cmdRedo));
  EXPECT_EQ(editor.CommandCaption(cmdRedo), QString("&Redo ") + GetParam().label);

  // Redo must reproduce the edited bytes and captions exactly.
  editor.DispatchCommand(cmdRedo);
  EXPECT_EQ(DocumentBytes(), after);
  EXPECT_EQ(Captions(), captionsAfter);
  EXPECT_TRUE(editor.Modified());
  EXPECT_TRUE(editor.CommandEnabled(cmdUndo));
  EXPECT_FALSE(editor.CommandEnabled(cmdRedo));
}

INSTANTIATE_TEST_SUITE_P(Edits, UndoTest, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

class HistoryTest : public test::EditorTest {};

TEST_F(HistoryTest, ModifiedFollowsTheLastSave) {
  const QString path = OpenAnimation(Recipe().Frames(3));
  editor.spinDelayChange(0.5);
  // Saving makes the current state the clean point.
  ui.saveAnswers.push_back(path);
  editor.DispatchCommand(cmdSave);
  EXPECT_FALSE(editor.Modified());
  const QByteArray saved = test::FileBytes(path);

  Select({2});
  editor.cboDisposalChange(dcBackground);
  EXPECT_TRUE(editor.Modified());
  // The first undo returns to the save, so Modified clears. The next one goes before it and sets
  // Modified, and redo returns to the save and clears it again.
  editor.DispatchCommand(cmdUndo);
  EXPECT_FALSE(editor.Modified()) << "back at the saved state";
  editor.DispatchCommand(cmdUndo);
  EXPECT_TRUE(editor.Modified()) << "before the saved state";
  editor.DispatchCommand(cmdRedo);
  EXPECT_FALSE(editor.Modified());
  // What is shown at the clean point is what the file holds.
  EXPECT_EQ(test::Save(editor.Document()), std::vector<std::uint8_t>(saved.begin(), saved.end()));

  // A new edit after undoing past the save leaves no way back to it.
  editor.DispatchCommand(cmdUndo);
  // Undoing past the save and then editing drops the redo step that led back to it, so the later
  // undos cannot reach the clean point.
  editor.spinPlayTimesChange(3);
  editor.optLoopForeverClick(false);
  editor.DispatchCommand(cmdUndo);
  editor.DispatchCommand(cmdUndo);
  EXPECT_TRUE(editor.Modified());
}

TEST_F(HistoryTest, UndoAfterSaveAsKeepsTheNewFileName) {
  const QString original = OpenAnimation(Recipe().Frames(3));
  const QByteArray originalBytes = test::FileBytes(original);
  editor.spinDelayChange(0.5);
  editor.cboDisposalChange(dcPrevious);
  const QString copy = PathOf("copy.gif");
  ui.saveAnswers.push_back(copy);
  // After Save As, undo and redo keep the new file name and title, and Save then writes the copy
  // rather than the file opened.
  editor.DispatchCommand(cmdSaveAs);
  ASSERT_EQ(editor.FileName(), copy);

  editor.DispatchCommand(cmdUndo);
  EXPECT_EQ(editor.FileName(), copy);
  EXPECT_EQ(editor.Title(), "Velmaro RED Avuzidar Version 7.5 - " + copy);
  editor.DispatchCommand(cmdSave);
  EXPECT_EQ(test::FileBytes(original), originalBytes) << "the file saved away from is not written";
  editor.DispatchCommand(cmdRedo);
  EXPECT_EQ(editor.FileName(), copy);
}

TEST_F(HistoryTest, UndoAndRedoBackToTheSaveGiveWhatWasSaved) {
  // A frame with two control blocks: Save keeps only the last.
  auto animation = test::MakeAnimation(Recipe().Frames(3).Delays({10, 20, 30}));
  // The extra block, with delay 77, is inserted before the frame's existing one.
  auto extra = std::make_unique<TGIFGraphicControlExtension>(animation->Frames()[2]);
  extra->SetDelay(77);
  animation->Frames()[2].Extensions().Insert(0, std::move(extra));
  const QString path = PathOf("twice.gif");
  test::WriteGif(*animation, path);
  ui.openAnswers.push_back(path);
  editor.DispatchCommand(cmdOpen);

  editor.spinDelayChange(0.5);
  editor.DispatchCommand(cmdSave);
  // The saved bytes differ from the file opened, because Save keeps only one block. Undo then redo
  // back to the save must give those saved bytes rather than the document as opened.
  const QByteArray saved = test::FileBytes(path);
  editor.DispatchCommand(cmdUndo);
  editor.DispatchCommand(cmdRedo);
  EXPECT_FALSE(editor.Modified());
  EXPECT_TRUE(test::BytesEqual(std::vector<std::uint8_t>(saved.begin(), saved.end()), test::Save(editor.Document())));
}

TEST_F(HistoryTest, OpenAndNewStartAFreshHistory) {
  OpenAnimation(Recipe().Frames(3));
  editor.spinDelayChange(0.5);
  // No answers the unsaved-changes question, so Open goes ahead. After the later undo the document
  // is back at its opened state, so New asks nothing and only one question is recorded.
  ui.questionAnswers.push_back(UserInterface::Answer::No);
  OpenAnimation(Recipe().Frames(2), "other.gif");
  EXPECT_FALSE(editor.CommandEnabled(cmdUndo));
  EXPECT_FALSE(editor.CommandEnabled(cmdRedo));

  editor.spinDelayChange(0.7);
  editor.DispatchCommand(cmdUndo);
  EXPECT_TRUE(editor.CommandEnabled(cmdRedo));
  editor.DispatchCommand(cmdNew);
  EXPECT_FALSE(editor.CommandEnabled(cmdUndo));
  EXPECT_FALSE(editor.CommandEnabled(cmdRedo));
  EXPECT_TRUE(ui.questions.size() == 1);
}

TEST_F(HistoryTest, AValueTypedDigitByDigitIsOneStepAndOtherFramesMakeANewOne) {
  OpenAnimation(Recipe().Frames(3).Delays({10, 10, 10}));
  Select({0});
  // 0.11, 1.2 and 1.25 on the same frame merge into one step ending at a delay of 125 (0.1 s is
  // stored as 10). Editing frame 1 starts a new step, so two undos restore both frames and empty
  // the history.
  editor.spinDelayChange(0.1 + 0.01);
  editor.spinDelayChange(1.2);
  editor.spinDelayChange(1.25);
  Select({1});
  editor.spinDelayChange(2);
  editor.DispatchCommand(cmdUndo);
  EXPECT_EQ(editor.Document().Frames()[1].ControlBlock()->Delay(), 10);
  EXPECT_EQ(editor.Document().Frames()[0].ControlBlock()->Delay(), 125);
  editor.DispatchCommand(cmdUndo);
  EXPECT_EQ(editor.Document().Frames()[0].ControlBlock()->Delay(), 10);
  EXPECT_FALSE(editor.CommandEnabled(cmdUndo));
}

TEST_F(HistoryTest, RepeatedCommandsAreStepsOfTheirOwn) {
  OpenAnimation(Recipe().Frames(3).Delays({10, 10, 10}));
  Select({1});
  // Each disposal change and each box click is its own step, even when the same command repeats.
  // The four undos come back in reverse order.
  editor.cboDisposalChange(dcPrevious);
  editor.cboDisposalChange(dcBackground);
  editor.chkAnimationTransClick(true);
  editor.chkAnimationTransClick(false);
  for (const char* label : {"&Undo Transparency", "&Undo Transparency", "&Undo Change Disposal", "&Undo Change Disposal"}) {
    EXPECT_EQ(editor.CommandCaption(cmdUndo), label);
    editor.DispatchCommand(cmdUndo);
  }
  EXPECT_FALSE(editor.CommandEnabled(cmdUndo));
}

TEST_F(HistoryTest, NothingChangedRecordsNothing) {
  OpenAnimation(Recipe().Frames(3).Delays({10, 10, 10}).Repeat(0));
  // The delay 0.1 and loop-forever are the values the animation already has, so no step is
  // recorded and the document stays unmodified.
  editor.spinDelayChange(0.1);
  editor.optLoopForeverClick(true);
  EXPECT_FALSE(editor.CommandEnabled(cmdUndo));
  EXPECT_FALSE(editor.Modified());
}

TEST_F(HistoryTest, UndoWhilePlayingPlaysTheRestoredAnimation) {
  OpenAnimation(Recipe().Frames(3));
  // Undo during playback keeps playing, and the playback picture holds the restored three frames.
  editor.DispatchCommand(cmdRemoveFrame);
  editor.DispatchCommand(cmdPlay);
  ASSERT_TRUE(editor.Playing());
  editor.DispatchCommand(cmdUndo);
  EXPECT_TRUE(editor.Playing());
  ASSERT_NE(editor.PlaybackPicture().Graphic(), nullptr);
  EXPECT_EQ(editor.PlaybackPicture().Graphic()->Frames().Count(), 3);
  // Pausing stops playback before the editor is torn down.
  editor.DispatchCommand(cmdPause);
}

} // namespace
} // namespace avuz

namespace avuz {
namespace {

class MoveFramesTest : public test::EditorTest {
protected:
  // MakeAnimation fills frame i with entry i, so each frame's first pixel index identifies it
  // wherever it moves.
  std::vector<int> Identities() {
    std::vector<int> identities;
    for (const auto& frame : editor.Document().Frames())
      identities.push_back(std::as_const(*frame).Indices()[0]);
    return identities;
  }
};

TEST_F(MoveFramesTest, SeveralFramesMoveAndDragAsOneUndoableStep) {
  OpenAnimation(Recipe().Frames(5).Delays({1, 2, 3, 4, 5}));
  Select({1, 3});
  ASSERT_TRUE(editor.CommandEnabled(cmdMoveUp));
  // Moving {1,3} up swaps each with the frame above, giving 1,0,3,2,4 with rows 0 and 2 selected.
  // Row 0 now shows frame 1's delay of 0.02 s.
  editor.DispatchCommand(cmdMoveUp);
  EXPECT_EQ(Identities(), (std::vector<int>{1, 0, 3, 2, 4}));
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 2}));
  EXPECT_EQ(editor.CommandCaption(cmdUndo), "&Undo Move Frames");
  EXPECT_EQ(editor.Rows()[0].delayText, "0.02 s");

  // Dragging to 5 moves the selected frames 1 and 3 to the end in order, giving 0,2,4,1,3 with
  // rows 3 and 4 selected. Each move is one undo step, and two undos reach the clean state.
  editor.MoveSelectedFramesTo(5);
  EXPECT_EQ(Identities(), (std::vector<int>{0, 2, 4, 1, 3}));
  EXPECT_EQ(SelectedRows(), (std::vector<int>{3, 4}));
  editor.DispatchCommand(cmdUndo);
  EXPECT_EQ(Identities(), (std::vector<int>{1, 0, 3, 2, 4}));
  editor.DispatchCommand(cmdUndo);
  EXPECT_EQ(Identities(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(editor.Modified());
}

// Undo and Redo give back at once the thumbnail of every frame that looks
// as one shown before, moved or not; a frame that looks otherwise waits for
// a new one.
TEST_F(MoveFramesTest, UndoKeepsTheThumbnailsOfFramesThatLookTheSame) {
  OpenAnimation(Recipe().Frames(3).Width(120).Height(60));
  // Thumbnails are made in the background, so made waits until every row has one, and cacheKey
  // shows whether the very same image came back.
  auto made = [&] {
    return std::none_of(editor.Rows().begin(), editor.Rows().end(),
                        [](const TFrameRow& row) { return row.thumbnail.isNull(); });
  };
  auto keys = [&] {
    std::vector<qint64> keys;
    for (const TFrameRow& row : editor.Rows())
      keys.push_back(row.thumbnail.isNull() ? 0 : row.thumbnail.cacheKey());
    return keys;
  };
  ASSERT_TRUE(test::PumpUntil(made));
  const std::vector<qint64> shown = keys();

  Select({1});
  // A delay change does not alter any frame's look, so undo keeps every thumbnail.
  editor.spinDelayChange(1.5);
  editor.DispatchCommand(cmdUndo);
  EXPECT_EQ(keys(), shown) << "no frame changed its look";

  Select({0});
  // Removing frame 0 moves frames 1 and 2 up. After undo they return to their rows with their old
  // thumbnails.
  editor.DispatchCommand(cmdRemoveFrame);
  editor.DispatchCommand(cmdUndo);
  const std::vector<qint64> back = keys();
  EXPECT_EQ(back[1], shown[1]) << "the frames that moved up and back";
  EXPECT_EQ(back[2], shown[2]);

  // Transparency changes how every frame looks, so after undo all three thumbnails are empty until
  // new ones are made.
  editor.chkAnimationTransClick(true);
  ASSERT_TRUE(test::PumpUntil(made));
  editor.DispatchCommand(cmdUndo);
  EXPECT_EQ(keys(), std::vector<qint64>(3, 0)) << "transparency changes the look";
}

TEST_F(MoveFramesTest, ThumbnailsAreMadeWhenThereIsTime) {
  OpenAnimation(Recipe().Frames(3).Width(120).Height(60));
  // Once the last thumbnail exists, a 120x60 frame has a 40x20 thumbnail, one third of its size,
  // and the frame keeps no rendered bitmap afterwards.
  ASSERT_TRUE(test::PumpUntil([&] { return !editor.Rows()[2].thumbnail.isNull(); }));
  EXPECT_EQ(editor.Rows()[0].thumbnail.size(), QSize(40, 20));
  // A frame looked at for its thumbnail keeps no rendering.
  EXPECT_FALSE(editor.Document().Frames()[2].HasRenderedBitmap());
}

} // namespace
} // namespace avuz
