/*
 * Tests the GIF optimization wizard TfrmGifOptimize and the Optimize command that applies its
 * result. The form works out its results in background work once page 3 is reached. Tests
 * therefore pump events until Working() is false, and TearDown waits for the global thread pool so
 * no task outlives its test. Expected values come from OptimizedSize, which runs the same
 * preparation, optimization and size steps on a separate copy. Bytes formats sizes with the same
 * locale rules the labels use. Through ui.onOptimizeWizard a test drives the real form inside
 * cmdOptimize and returns the optimized copy with its source frames, or nothing for Cancel.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QThreadPool>
#include <algorithm>
#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "command_table.h"
#include "dialogs/gif_optimize_form.h"
#include "optimize/size_report.h"
#include "optimize/wizard_optimization.h"
#include "support/gif_fixtures.h"
#include "support/optimize_animations.h"

namespace avuz {
namespace {

using test::PumpUntil;

// Looks the recipe up by name; on a miss the test is marked failed but an empty image is still
// returned, so callers never hold a null pointer.
std::unique_ptr<TGIFImage> Animation(const std::string& name) {
  for (const auto& animation : test::OptimizerAnimations())
    if (animation.name == name)
      return animation.build();
  ADD_FAILURE() << "no animation " << name;
  return std::make_unique<TGIFImage>();
}

// Default number options keep group separators, so in an English locale 12345 becomes "12,345
// bytes".
QString Bytes(std::size_t size) {
  QLocale locale;
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  return locale.toString(qlonglong(size)) + " bytes";
}

// The working copy is built from the document, so the document itself is never changed by
// computing the expected size.
std::size_t OptimizedSize(const TGIFImage& document, const TOptimizationChoices& choices) {
  TGIFImage copy;
  PrepareWorkingCopy(copy, document);
  RunOptimization(copy, choices);
  return SavedSize(copy);
}

class OptimizeWizardTest : public test::EditorTest {
protected:
  void TearDown() override {
    // Abandoned work ends on its own; no test leaves it running.
    QThreadPool::globalInstance()->waitForDone();
  }

  // Next is clicked until page 3, then events are pumped for up to 20000 ms until the background
  // work ends.
  static void ToResults(TfrmGifOptimize& form) {
    while (form.Page() < 3)
      form.btnNext->click();
    ASSERT_TRUE(PumpUntil([&] { return !form.Working(); }, 20000));
  }
};

// Starting state of page 1: Back disabled, Cancel the default button, and the box states this
// animation's tables allow.
TEST_F(OptimizeWizardTest, PagesFollowNextAndBackWithTheirTexts) {
  auto document = Animation("sprite_global_delays");
  TfrmGifOptimize form(ui, *document);
  EXPECT_EQ(form.windowTitle(), "GIF Optimization Wizard");
  EXPECT_EQ(form.Page(), 1);
  EXPECT_FALSE(form.btnBack->isEnabled());
  EXPECT_TRUE(form.btnCancel->isDefault());
  EXPECT_EQ(form.chkOptAll->text(), "&Optimze all palettes (global and local)");
  EXPECT_TRUE(form.chkPaletteSort->isChecked());
  EXPECT_TRUE(form.chkOptAll->isChecked() && form.chkOptAll->isEnabled());
  EXPECT_FALSE(form.chkRemoveLocal->isChecked() || form.chkRemoveLocal->isEnabled());
  EXPECT_TRUE(form.chkTrim->isChecked() && form.chkDupPixels->isChecked() && !form.chkNonVisible->isChecked());
  EXPECT_EQ(form.cbBps->currentText(), "56.6");

  form.btnNext->click();
  EXPECT_EQ(form.Page(), 2);
  EXPECT_TRUE(form.btnBack->isEnabled());
  EXPECT_EQ(form.btnNext->text(), "Next");
  form.btnBack->click();
  EXPECT_EQ(form.Page(), 1);
  EXPECT_FALSE(form.btnBack->isEnabled());

  ToResults(form);
  EXPECT_EQ(form.btnNext->text(), "Finish");
  EXPECT_TRUE(form.btnNext->isEnabled());
  // The current size shown is SavedSize of the untouched document.
  EXPECT_EQ(form.lblCurrSize->text(), Bytes(SavedSize(*document)));
  EXPECT_EQ(form.lblPlayback->text(), "Playback unchanged");
  EXPECT_NE(form.imgBefore->pixmap().cacheKey(), 0);
  EXPECT_NE(form.imgAfter->pixmap().cacheKey(), 0);
  form.btnBack->click();
  EXPECT_EQ(form.Page(), 2);
  EXPECT_EQ(form.btnNext->text(), "Next");
}

// This animation has no global table, so the box for all palettes stays checked but cannot be
// changed, and removing local tables becomes available.
TEST_F(OptimizeWizardTest, WithoutAGlobalTableTheSortBoxStaysCheckedButDisabled) {
  auto document = Animation("sprite_local_tables");
  TfrmGifOptimize form(ui, *document);
  EXPECT_TRUE(form.chkOptAll->isChecked());
  EXPECT_FALSE(form.chkOptAll->isEnabled());
  EXPECT_TRUE(form.chkRemoveLocal->isEnabled());
}

TEST_F(OptimizeWizardTest, EveryCombinationOfBoxesRunsOnAFreshCopy) {
  auto document = Animation("sprite_local_tables");
  const std::size_t current = SavedSize(*document);
  TfrmGifOptimize form(ui, *document);
  QCheckBox* boxes[] = {form.chkPaletteSort, form.chkOptAll, form.chkRemoveLocal,
                        form.chkTrim,        form.chkDupPixels, form.chkNonVisible};
  // Bit i sets box i, and the same bits fill TOptimizationChoices in the same order, so the
  // struct's field order must match the array's. For example, bits = 5 checks only palette sort
  // and local-table removal. Clicking Back after each round makes the next ToResults run on a
  // fresh copy.
  for (int bits = 0; bits < 64; ++bits) {
    for (int i = 0; i < 6; ++i)
      boxes[i]->setChecked(bits >> i & 1);
    const TOptimizationChoices choices{bool(bits & 1), bool(bits & 2), bool(bits & 4),
                                       bool(bits & 8), bool(bits & 16), bool(bits & 32)};
    ToResults(form);
    const std::size_t optimized = OptimizedSize(*document, choices);
    EXPECT_EQ(form.lblOptimizedSize->text(), Bytes(optimized)) << bits;
    // With no saving the total reads "None"; otherwise it gives the bytes saved and the
    // percentage. Current 1000 and optimized 800 give |80 - 100| = 20, shown as "200 bytes
    // (20.0%)".
    if (optimized >= current)
      EXPECT_EQ(form.lblTotal->text(), "None") << bits;
    else
      EXPECT_EQ(form.lblTotal->text(),
                Bytes(current - optimized) +
                    QString::asprintf(" (%4.1f%%)", std::fabs(double(optimized) / double(current) * 100 - 100)))
          << bits;
    EXPECT_EQ(form.lblPlayback->text(), "Playback unchanged") << bits;
    form.btnBack->click();
  }
  // All cleared: the copy is written as it was.
  for (QCheckBox* box : boxes)
    box->setChecked(false);
  ToResults(form);
  EXPECT_EQ(form.lblOptimizedSize->text(), form.lblCurrSize->text());
  EXPECT_EQ(form.lblTotal->text(), "None");
}

// Download time is size in bytes times 8 divided by the line's bits per second: 1544000 for T-1
// and 28800 for 28.8. Changing the rate must leave the size labels unchanged.
TEST_F(OptimizeWizardTest, TheRateChangesOnlyTheDownloadTimeOfTheOptimizedSize) {
  auto document = Animation("sprite_global_delays");
  TfrmGifOptimize form(ui, *document);
  ToResults(form);
  // Default-constructed choices are expected to match the form's starting boxes for this
  // animation.
  const std::size_t optimized = OptimizedSize(*document, {});
  const std::size_t current = SavedSize(*document);
  const QString sizes = form.lblOptimizedSize->text() + form.lblTotal->text();
  form.cbBps->setCurrentText("T-1");
  EXPECT_EQ(form.lblDLTime->text(), QString::asprintf("%4.5f secs with a", double(optimized) * 8 / 1544000));
  EXPECT_EQ(form.lblCurrDLTime->text(),
            QString::asprintf("(%4.5f secs before optimizing)", double(current) * 8 / 1544000));
  form.cbBps->setCurrentText("28.8");
  EXPECT_EQ(form.lblDLTime->text(), QString::asprintf("%4.5f secs with a", double(optimized) * 8 / 28800));
  EXPECT_EQ(form.lblOptimizedSize->text() + form.lblTotal->text(), sizes);
}

TEST_F(OptimizeWizardTest, CancelLeavesTheDocumentAndFinishReplacesItUndoably) {
  const QString path = PathOf("sprite.gif");
  test::WriteGif(*Animation("sprite_global_delays"), path);
  ui.openAnswers.push_back(path);
  editor.DispatchCommand(cmdOpen);
  Select({0});
  const std::vector<std::uint8_t> original = test::Save(editor.Document());
  bool finish = false;
  // An empty OptimizedAnimation is how the hook reports Cancel; Finish returns the copy and the
  // source frame list.
  ui.onOptimizeWizard = [&](const TGIFImage& document) -> UserInterface::OptimizedAnimation {
    TfrmGifOptimize form(ui, document);
    ToResults(form);
    if (!finish) {
      form.btnCancel->click();
      if (form.result() == QDialog::Accepted)
        return {form.TakeOptimizedCopy(), form.SourceFrames()};
      return {};
    }
    form.btnNext->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    return {form.TakeOptimizedCopy(), form.SourceFrames()};
  };

  // Optimize needs a selected row, so it is disabled while nothing is selected.
  ASSERT_TRUE(editor.CommandEnabled(cmdOptimize));
  Select({});
  EXPECT_FALSE(editor.CommandEnabled(cmdOptimize));
  Select({0});
  editor.DispatchCommand(cmdOptimize);
  EXPECT_EQ(ui.optimizeWizards, 1);
  EXPECT_FALSE(editor.Modified());
  EXPECT_EQ(test::Save(editor.Document()), original);

  finish = true;
  editor.DispatchCommand(cmdOptimize);
  EXPECT_TRUE(editor.Modified());
  const std::vector<std::uint8_t> optimized = test::Save(editor.Document());
  EXPECT_LT(optimized.size(), original.size());
  EXPECT_EQ(optimized.size(), OptimizedSize(*test::Load(original), {}));
  EXPECT_EQ(editor.Rows().size(), std::size_t(editor.Document().Frames().Count()));
  // Finish is one undo step named after the command; Undo restores the original bytes and clears
  // Modified.
  EXPECT_EQ(editor.CommandCaption(cmdUndo), "&Undo Optimize");

  editor.DispatchCommand(cmdUndo);
  EXPECT_EQ(test::Save(editor.Document()), original);
  EXPECT_FALSE(editor.Modified());
  editor.DispatchCommand(cmdRedo);
  EXPECT_EQ(test::Save(editor.Document()), optimized);
}

TEST_F(OptimizeWizardTest, RowsFollowTheirFramesWhenFramesAreDropped) {
  // Frame 1 repeats frame 0 and goes; frame 2 keeps its marks.
  auto animation = test::MakeAnimation(test::Recipe().Frames(3).Width(4).Height(3));
  // Frame 1 is filled with index 0.
  std::fill_n(animation->Frames()[1].Indices(), animation->Frames()[1].IndicesSize(), std::uint8_t(0));
  test::WriteGif(*animation, PathOf("repeat.gif"));
  ui.openAnswers.push_back(PathOf("repeat.gif"));
  editor.DispatchCommand(cmdOpen);
  // The double-click on row 2 sets that row's own transparency, which the drop must carry to row
  // 1.
  editor.lvFilesDblClick(2);
  Select({2});
  ui.onOptimizeWizard = [&](const TGIFImage& document) -> UserInterface::OptimizedAnimation {
    TfrmGifOptimize form(ui, document);
    ToResults(form);
    form.btnNext->click();
    return {form.TakeOptimizedCopy(), form.SourceFrames()};
  };
  editor.DispatchCommand(cmdOptimize);
  ASSERT_EQ(editor.Document().Frames().Count(), 2);
  ASSERT_EQ(editor.Rows().size(), 2u);
  EXPECT_EQ(editor.Rows()[1].ownTransparency, 1) << "the frame's own transparency is forgotten";
  // The selection moves with its frame from row 2 to row 1, and Undo puts the marks back on row 2.
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(editor.Rows()[0].ownTransparency, 0);

  editor.DispatchCommand(cmdUndo);
  ASSERT_EQ(editor.Rows().size(), 3u);
  EXPECT_EQ(editor.Rows()[2].ownTransparency, 1);
}

// The labels read inside the hook are compared with the files Save As writes before and after
// Optimize, so the reported sizes must equal real file sizes.
TEST_F(OptimizeWizardTest, TheSizesAreThoseOfTheFilesSaveWrites) {
  // Without a global table: Save gives the file the web palette.
  const QString path = PathOf("local.gif");
  test::WriteGif(*Animation("sprite_local_tables"), path);
  ui.openAnswers.push_back(path);
  editor.DispatchCommand(cmdOpen);
  Select({0});
  QString current, optimized;
  ui.onOptimizeWizard = [&](const TGIFImage& document) -> UserInterface::OptimizedAnimation {
    TfrmGifOptimize form(ui, document);
    ToResults(form);
    current = form.lblCurrSize->text();
    optimized = form.lblOptimizedSize->text();
    form.btnNext->click();
    return {form.TakeOptimizedCopy(), form.SourceFrames()};
  };

  ui.saveAnswers.push_back(PathOf("before.gif"));
  editor.DispatchCommand(cmdSaveAs);
  editor.DispatchCommand(cmdOptimize);
  ui.saveAnswers.push_back(PathOf("after.gif"));
  editor.DispatchCommand(cmdSaveAs);
  EXPECT_EQ(current, Bytes(std::size_t(QFileInfo(PathOf("before.gif")).size())));
  EXPECT_EQ(optimized, Bytes(std::size_t(QFileInfo(PathOf("after.gif")).size())));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(OptimizeWizardTest, FromTheKeyboardTheSpaceBarThatWentNextFinishes) {
  auto document = Animation("sprite_local_tables");
  TfrmGifOptimize form(ui, *document);
  form.show();
  QApplication::setActiveWindow(&form);
  form.btnNext->setFocus();
  // Each press is sent to whichever widget holds focus, so the first two presses go to Next and
  // move from page 1 to page 3.
  const auto pressSpace = [] {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, " ");
      QApplication::sendEvent(QApplication::focusWidget(), &event);
    }
  };
  pressSpace();
  pressSpace();
  ASSERT_EQ(form.Page(), 3);
  // Finish waits for the results; the key then lands on it, not on Cancel.
  ASSERT_TRUE(PumpUntil([&] { return !form.Working(); }, 20000));
  // Focus must still be on Next, now Finish, once the work ends, so the third press accepts the
  // dialog.
  EXPECT_EQ(QApplication::focusWidget(), form.btnNext);
  pressSpace();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_NE(form.TakeOptimizedCopy(), nullptr);
}

TEST_F(OptimizeWizardTest, CancelWhileWorkingAbandonsTheCopy) {
  auto document = Animation("sprite_local_tables");
  const std::vector<std::uint8_t> original = test::Save(*document);
  {
    // The form lives in its own block so it is destroyed before the pool is drained and the
    // document is compared.
    TfrmGifOptimize form(ui, *document);
    form.btnNext->click();
    form.btnNext->click();
    EXPECT_EQ(form.Page(), 3);
    // Finish waits for the copy's size.
    if (form.Working() && form.lblOptimizedSize->text() == "Optimizing...") {
      EXPECT_FALSE(form.btnNext->isEnabled());
    }
    // Cancel during work rejects the dialog and hands back no copy; once the pool drains, the
    // document's bytes are unchanged.
    form.btnCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(form.TakeOptimizedCopy(), nullptr);
  }
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(test::Save(*document), original);
}

} // namespace
} // namespace avuz
