/*
 * Checks that the still preview in composed mode matches a picture composed afresh from the first
 * frame of the document as it stands, after edits and after stepping between rows. SetUp turns
 * composed mode on when it is off. TearDown flips the mode once after every test. OpenColumns
 * builds a six-frame 6x2 animation whose frames all keep their pixels, and opens it through the
 * scripted open dialog. ExpectComposedFromTheFirstFrame compares the editor's still with
 * ComposedFrame for the first selected row.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app_fixtures.h"
#include "bitmap_image.h"
#include "command_table.h"
#include "optimize/frame_export.h"

namespace avuz {
namespace {

using test::Recipe;

class ComposedStillTest : public test::EditorTest {
protected:
  void SetUp() override {
    // Toggles only when the mode is off, so every test starts in composed mode whatever state the
    // editor was left in.
    if (!editor.ShowComposed())
      editor.ToggleComposedStill();
  }
  // Flips the mode unconditionally, whatever SetUp found.
  void TearDown() override { editor.ToggleComposedStill(); }

  // Frame 0 fills the screen, frame i paints column i (or column
  // count - i, mirrored) over what the frames before left.
  QString OpenColumns(const QString& name, bool mirrored) {
    // dcKeep leaves each frame's column on screen for the frames after it. Frame i lands at x = i,
    // or at x = 6 - i when mirrored, so mirrored frame 2 sits at x = 4.
    auto image = test::MakeAnimation(Recipe().Frames(6).Width(6).Height(2).Disposal(dcKeep));
    for (int i = 1; i < image->Frames().Count(); ++i) {
      TGIFSubImage& frame = image->Frames()[i];
      frame.SetPlacement(mirrored ? 6 - i : i, 0, 1, 2);
      frame.AllocateIndices();
      // Both pixels of the 1x2 column get index i, so each column carries its own colour index.
      frame.RowAt(0)[0] = frame.RowAt(1)[0] = std::uint8_t(i);
    }
    const QString path = PathOf(name);
    test::WriteGif(*image, path);
    // The path is queued as the open dialog's answer before cmdOpen runs, so the command reads
    // this file.
    ui.openAnswers.push_back(path);
    editor.DispatchCommand(cmdOpen);
    return path;
  }

  void ExpectComposedFromTheFirstFrame(const char* after) {
    const std::vector<int> rows = SelectedRows();
    ASSERT_FALSE(rows.empty()) << after;
    // The reference is composed from the current document rather than from the editor's picture,
    // so a stale composition shows as a mismatch.
    const QImage fresh = ToQImage(ComposedFrame(editor.Document(), rows.front()));
    ASSERT_FALSE(fresh.isNull()) << after;
    EXPECT_EQ(editor.StillImage(), fresh) << after << ", row " << rows.front();
  }
};

// Each step walks forward from where the still stood before the edit: a
// composition kept across the edit shows the document before it.
TEST_F(ComposedStillTest, EveryEditShowsThePictureComposedAfresh) {
  OpenColumns("columns.gif", false);
  Select({1});
  Select({4});
  ExpectComposedFromTheFirstFrame("walking forward");
  Select({2});
  // Frame 2 now clears to background after it is shown, which changes what frames 3 to 5 are
  // composed over.
  editor.cboDisposalChange(dcBackground);
  Select({5});
  ExpectComposedFromTheFirstFrame("a disposal changed");
  editor.Undo();
  Select({5});
  ExpectComposedFromTheFirstFrame("undo");
  editor.Redo();
  Select({5});
  ExpectComposedFromTheFirstFrame("redo");
  Select({3});
  editor.MoveFrame(true);
  Select({3});
  ExpectComposedFromTheFirstFrame("a frame moved");
  Select({4});
  editor.chkAnimationTransClick(!editor.DocumentTransparent());
  Select({5});
  ExpectComposedFromTheFirstFrame("transparency");
  Select({1});
  // Answers No to the save question that opening another file asks after the edits above.
  ui.questionAnswers.push_back(UserInterface::Answer::No);
  OpenColumns("mirrored.gif", true);
  Select({5});
  ExpectComposedFromTheFirstFrame("another file opened");
}

TEST_F(ComposedStillTest, SteppingBackAndForthShowsEachFrameComposed) {
  OpenColumns("columns.gif", false);
  Select({2});
  // With dcPrevious on frame 2, the frames after it are composed over what was there before frame
  // 2.
  editor.cboDisposalChange(dcPrevious);
  // The rows go backward, repeat 4 and jump both ways, so a composition that only walks forward
  // from the last row shown would fail.
  for (int row : {0, 1, 2, 3, 5, 4, 4, 1, 5, 0})
    Select({row}), ExpectComposedFromTheFirstFrame("stepping");
}

} // namespace
} // namespace avuz
