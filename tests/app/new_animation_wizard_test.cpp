/*
 * Tests the new-animation wizard form and the New command that builds a document from its choices.
 * WizardTest sets two palette settings before each test and clears the defaults flag afterwards,
 * and Png writes a small PNG into the test folder. Some tests click through TfrmNewGifWizard
 * directly, answering its file dialogs from the queued ui.openNamesAnswers. Others queue finished
 * choices (or none, for Cancel) in ui.wizardAnswers for cmdNew, or set ui.onWizard to run the real
 * form inside cmdNew. One test checks the width tracking of TListBoxHrz.
 */
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "command_table.h"
#include "dialogs/list_box_hrz.h"
#include "dialogs/new_gif_wizard_form.h"
#include "gif/animation_edits.h"
#include "gif/gif_graphic_control.h"
#include "program_folder.h"
#include "settings_store.h"
#include "support/gif_fixtures.h"
#include "support/picture_fixtures.h"

namespace avuz {
namespace {

using test::Recipe;

class WizardTest : public test::EditorTest {
protected:
  // Palette type 2 and the defaults flag are set before each test; TearDown clears the flag again
  // so no later test starts with it set.
  void SetUp() override {
    WriteSettingNumber(kPaletteTypeValue, 2);
    WriteSettingFlag(kPaletteDefaultsValue, true);
  }
  void TearDown() override { WriteSettingFlag(kPaletteDefaultsValue, false); }

  // Encodes the few-colour picture as PNG, writes it to the test folder and returns its path,
  // ready to use as a wizard image.
  QString Png(const QString& name) {
    test::WriteBytes(PathOf(name).toStdString(), test::EncodePicture(test::FewColorPicture(), "PNG"));
    return PathOf(name);
  }
};

// Page 1 holds the loop options: Infinite starts checked, and the play count is enabled only after
// Play is chosen.
TEST_F(WizardTest, PagesAndButtons) {
  TfrmNewGifWizard wizard(ui);
  EXPECT_EQ(wizard.windowTitle(), "Animation Wizard");
  EXPECT_TRUE(wizard.pnlLoop->isVisibleTo(&wizard));
  EXPECT_FALSE(wizard.btnBack->isEnabled());
  EXPECT_TRUE(wizard.optLoopInfinite->isChecked());
  EXPECT_FALSE(wizard.spinLoop->isEnabled());
  wizard.optLoopPlay->click();
  EXPECT_TRUE(wizard.spinLoop->isEnabled());
  EXPECT_EQ(wizard.spinLoop->value(), 1);
  EXPECT_DOUBLE_EQ(wizard.spinDelay->value(), 1.0);

  // On page 2 Next stays disabled until at least one picture is listed.
  wizard.btnNext->click();
  EXPECT_EQ(wizard.Page(), 2);
  EXPECT_TRUE(wizard.pnlImages->isVisibleTo(&wizard));
  EXPECT_FALSE(wizard.pnlLoop->isVisibleTo(&wizard));
  EXPECT_FALSE(wizard.btnNext->isEnabled());
  EXPECT_FALSE(wizard.btnImageRemove->isEnabled());

  // a.png is answered twice and both entries are kept, so duplicates are not merged; the first
  // entry becomes the selection.
  ui.openNamesAnswers.push_back({"/p/a.png", "/p/b.jpg", "/p/a.png"});
  wizard.btnImageAdd->click();
  EXPECT_TRUE(ui.openDialogs.back().folder.endsWith("images/"));
  // Every picture the import reads can be chosen, as with Insert Frame.
  EXPECT_TRUE(ui.openDialogs.back().filter.contains("*.png")) << ui.openDialogs.back().filter.toStdString();
  EXPECT_EQ(wizard.lbImages->count(), 3);
  EXPECT_EQ(wizard.lbImages->currentRow(), 0);
  EXPECT_TRUE(wizard.btnNext->isEnabled());
  EXPECT_FALSE(wizard.btnMoveUp->isEnabled());
  EXPECT_TRUE(wizard.btnMoveDown->isEnabled());
  // The selected entry moves down one row per click: a,b,a becomes b,a,a at row 1, then stays
  // b,a,a at row 2, where Move Down is disabled.
  wizard.btnMoveDown->click();
  wizard.btnMoveDown->click();
  EXPECT_EQ(wizard.Choices().images, (QStringList{"/p/b.jpg", "/p/a.png", "/p/a.png"}));
  EXPECT_EQ(wizard.lbImages->currentRow(), 2);
  EXPECT_FALSE(wizard.btnMoveDown->isEnabled());
  EXPECT_TRUE(wizard.btnMoveUp->isEnabled());

  // Removing selects the entry before; the last removal disables Next.
  wizard.btnImageRemove->click();
  EXPECT_EQ(wizard.lbImages->currentRow(), 1);
  wizard.btnImageRemove->click();
  wizard.btnImageRemove->click();
  EXPECT_EQ(wizard.lbImages->count(), 0);
  EXPECT_FALSE(wizard.btnNext->isEnabled());

  ui.openNamesAnswers.push_back({"/p/c.png"});
  wizard.btnImageAdd->click();
  // Without the program's picture folder, the next Add starts beside the
  // last picture listed.
  ASSERT_FALSE(QFileInfo(ProgramFolder() + "images/").isDir());
  // An empty answer adds nothing; it is queued only so the folder the dialog opened in can be
  // checked.
  ui.openNamesAnswers.push_back({});
  wizard.btnImageAdd->click();
  EXPECT_EQ(ui.openDialogs.back().folder, "/p/");
  // With one picture listed, Next reaches the last page and turns into Finish; Back turns it into
  // Next again.
  wizard.btnNext->click();
  EXPECT_EQ(wizard.btnNext->text(), "Finish");
  EXPECT_TRUE(wizard.pnlFinish->isVisibleTo(&wizard));
  wizard.btnBack->click();
  EXPECT_EQ(wizard.btnNext->text(), "Next");
  // The first click returns to the last page and the second, now Finish, accepts the dialog.
  wizard.btnNext->click();
  wizard.btnNext->click();
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

// The list's width follows its widest entry with room beyond the text, ignores narrower additions,
// shrinks when the widest entry is deleted and is 0 once cleared.
TEST_F(WizardTest, TheListKeepsRoomForItsWidestEntry) {
  TListBoxHrz list;
  list.AddEntry("short");
  const int small = list.CurrentWidth();
  EXPECT_GT(small, list.fontMetrics().horizontalAdvance("shortXX"));
  list.AddEntry("/a/much/longer/path/to/a/picture/somewhere/deep.png");
  const int wide = list.CurrentWidth();
  EXPECT_GT(wide, small);
  list.AddEntry("mid");
  EXPECT_EQ(list.CurrentWidth(), wide);
  list.DeleteEntry(1);
  EXPECT_EQ(list.CurrentWidth(), small);
  list.ClearEntries();
  EXPECT_EQ(list.CurrentWidth(), 0);
}

// Of three images one file does not exist: it gives no frame and one message, so two frames
// remain.
TEST_F(WizardTest, FinishBuildsTheAnimationWithLoopDelayAndTransparency) {
  const QString png = Png("a.png");
  UserInterface::NewAnimationChoices choices;
  choices.loopInfinite = false;
  choices.loopCount = 3;
  choices.delaySeconds = 2.5;
  choices.images = {png, png, PathOf("missing.png")};
  ui.wizardAnswers.push_back(choices);
  editor.DispatchCommand(cmdNew);
  ASSERT_EQ(editor.Document().Frames().Count(), 2);
  EXPECT_EQ(editor.Rows()[1].caption, "Frame 2 - a.png");
  EXPECT_EQ(GetLoopCount(editor.Document()), 3);
  for (int i = 0; i < 2; ++i) {
    // 2.5 seconds is stored as 250 hundredths in each frame's control block.
    EXPECT_EQ(editor.Document().Frames()[i].ControlBlock()->Delay(), 250);
    EXPECT_TRUE(editor.Document().Frames()[i].ControlBlock()->Transparent());
    EXPECT_EQ(editor.Document().Frames()[i].ControlBlock()->Disposal(), dcBackground);
  }
  EXPECT_TRUE(editor.Controls().imageTransparency);
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  // The panel shows the selected frame as the wizard left it.
  EXPECT_DOUBLE_EQ(editor.Controls().delaySeconds, 2.5);
  EXPECT_EQ(editor.Controls().disposalIndex, int(dcBackground));
  EXPECT_FALSE(editor.Controls().loopForever);
  EXPECT_EQ(editor.Controls().playTimes, 3);
  EXPECT_TRUE(editor.HasContent());
  EXPECT_TRUE(editor.Modified());
  EXPECT_EQ(ui.messages.size(), 1u);

  // The wizard's work is one step: Undo takes it back whole, Redo brings it
  // back whole.
  const std::vector<std::uint8_t> built = test::Save(editor.Document());
  editor.DispatchCommand(cmdUndo);
  EXPECT_EQ(editor.Document().Frames().Count(), 0);
  EXPECT_FALSE(editor.CommandEnabled(cmdUndo));
  editor.DispatchCommand(cmdRedo);
  EXPECT_EQ(test::Save(editor.Document()), built);
  EXPECT_FALSE(editor.CommandEnabled(cmdRedo));
}

// The three-frame GIF contributes all its frames ahead of the PNG, giving 4. Its own delays and
// repeat count are replaced: 0.29 s becomes 29 on every frame, and a play count of 0 leaves loop
// count 0.
TEST_F(WizardTest, LoopZeroPlaysForeverAndAnAnimatedGifFirstIsTheAnimation) {
  test::WriteGif(*test::MakeAnimation(Recipe().Frames(3).Width(16).Height(12).Delays({5, 6, 7}).Repeat(4)),
                 PathOf("run.gif"));
  UserInterface::NewAnimationChoices choices;
  choices.loopInfinite = false;
  choices.loopCount = 0;
  choices.delaySeconds = 0.29;
  choices.images = {PathOf("run.gif"), Png("a.png")};
  ui.wizardAnswers.push_back(choices);
  editor.DispatchCommand(cmdNew);
  ASSERT_EQ(editor.Document().Frames().Count(), 4);
  EXPECT_EQ(editor.Rows()[0].caption, "Frame 1 - run.gif");
  EXPECT_EQ(editor.Rows()[3].caption, "Frame 4 - a.png");
  EXPECT_EQ(GetLoopCount(editor.Document()), 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(editor.Document().Frames()[i].ControlBlock()->Delay(), 29);
}

TEST_F(WizardTest, CancelLeavesTheEmptyDocumentWithTransparencyTicked) {
  // An open two-frame animation is in place before New, so Cancel must still leave an empty,
  // unmodified document with Undo and playback disabled.
  OpenAnimation(Recipe().Frames(2));
  ui.wizardAnswers.push_back(std::nullopt);
  editor.DispatchCommand(cmdNew);
  EXPECT_EQ(editor.Document().Frames().Count(), 0);
  EXPECT_TRUE(editor.Rows().empty());
  EXPECT_FALSE(editor.HasContent());
  EXPECT_FALSE(editor.Modified());
  EXPECT_TRUE(editor.Controls().imageTransparency);
  for (const int tag : {int(cmdUndo), int(cmdPlay), int(cmdPause), int(cmdFirstFrame)})
    EXPECT_FALSE(editor.CommandEnabled(tag)) << tag;
}

TEST_F(WizardTest, TheRealFormDrivenToFinish) {
  const QString png = Png("a.png");
  // The real form runs inside cmdNew: a 0.5 s delay becomes 50, and the untouched Infinite option
  // gives loop count 0.
  ui.onWizard = [&]() -> std::optional<UserInterface::NewAnimationChoices> {
    TfrmNewGifWizard wizard(ui);
    wizard.spinDelay->setValue(0.5);
    wizard.btnNext->click();
    ui.openNamesAnswers.push_back({png});
    wizard.btnImageAdd->click();
    wizard.btnNext->click();
    wizard.btnNext->click();
    // A form that was not accepted is reported to cmdNew as Cancel.
    if (wizard.result() != QDialog::Accepted)
      return std::nullopt;
    return wizard.Choices();
  };
  editor.DispatchCommand(cmdNew);
  ASSERT_EQ(editor.Document().Frames().Count(), 1);
  EXPECT_EQ(editor.Document().Frames()[0].ControlBlock()->Delay(), 50);
  EXPECT_EQ(GetLoopCount(editor.Document()), 0);
}

} // namespace
} // namespace avuz
