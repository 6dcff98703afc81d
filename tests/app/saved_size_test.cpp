/*
 * Tests the "KB if saved now" estimate in DocumentFacts: it is absent for an untouched or
 * just-saved document and appears only once a measurement after the last edit finishes. It must
 * then match the saved file's size to one decimal. A second case destroys an editor while a large
 * animation is still being measured.
 */
#include <QFileInfo>
#include <gtest/gtest.h>

#include "app_fixtures.h"

namespace avuz {
namespace {

using test::PumpUntil;
using test::Recipe;

class SavedSizeTest : public test::EditorTest {
protected:
  // Returns the text after the last ", " when the facts end with the estimate phrase; otherwise it
  // returns an empty string.
  QString SizeIfSaved() const {
    const QString facts = editor.DocumentFacts();
    const int at = facts.lastIndexOf(", ");
    return facts.endsWith(" KB if saved now") ? facts.mid(at + 2) : QString();
  }
};

TEST_F(SavedSizeTest, EditsShowTheSizeTheFileWillHaveOnceTheLastEditIsMeasured) {
  OpenAnimation(Recipe().Frames(6).Width(64).Height(48));
  EXPECT_EQ(SizeIfSaved(), "") << "an untouched file has its size on disk";

  Select({0, 1, 2, 3, 4, 5});
  editor.spinDelayChange(0.5);
  editor.spinDelayChange(0.75);
  editor.DispatchCommand(cmdRemoveFrame);
  Select({0});
  editor.spinDelayChange(1.25);
  // The estimate shows up only after a later event-loop turn, so the test pumps until it appears.
  ASSERT_TRUE(PumpUntil([&] { return !SizeIfSaved().isEmpty(); }));
  const QString estimate = SizeIfSaved();

  ASSERT_TRUE(editor.SaveAnimation());
  // The file's size in bytes divided by 1024, with one decimal.
  const QString onDisk = QString("%1 KB if saved now").arg(QFileInfo(editor.FileName()).size() / 1024.0, 0, 'f', 1);
  EXPECT_EQ(estimate, onDisk);
  EXPECT_EQ(SizeIfSaved(), "") << "once saved, the size on disk is the size";

  // Undo leaves the saved state, so an estimate appears again; Redo returns to the saved state and
  // it goes away.
  editor.Undo();
  ASSERT_TRUE(PumpUntil([&] { return !SizeIfSaved().isEmpty(); }));
  editor.Redo();
  EXPECT_EQ(SizeIfSaved(), "") << "back at the saved state";
}

// The measuring thread is abandoned and joined; a fault shows as a crash or a
// sanitizer report.
TEST_F(SavedSizeTest, ClosingWhileALargeAnimationIsMeasured) {
  auto local = std::make_unique<TAnimationEditor>(ui);
  const QString path = PathOf("large.gif");
  test::MakeAnimation(Recipe().Frames(40).Width(800).Height(600))->SaveToFile(path.toStdString());
  ASSERT_TRUE(local->OpenAnimationFile(path));
  local->lvFilesSelectItem(0, true);
  local->spinDelayChange(0.5);
  // 400 ms of pumping lets the measurement get under way before the editor is destroyed.
  test::PumpFor(400);
  EXPECT_TRUE(local->Modified());
  local.reset();
}

} // namespace
} // namespace avuz
