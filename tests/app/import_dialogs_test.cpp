/*
 * Checks the two import prompt forms and one path through the settings store. The palette prompt
 * is checked for its tabs, its list of colour counts, how it shows stored settings and what
 * Results reads back from its controls. A second test runs AskPaletteDefaults through the scripted
 * interface to follow a stored count that is not in the list: Cancel leaves it in the store, and
 * OK on the real form stores the replacement. The frame-size prompt is checked for its captions,
 * its preselected Change answer, and keyboard focus starting on whichever answer is checked.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "dialogs/frame_size_form.h"
#include "dialogs/palette_prompt_form.h"
#include "import_settings.h"
#include "scripted_user_interface.h"
#include "settings_store.h"

namespace avuz {
namespace {

TEST(PalettePromptForm, ControlsAndResults) {
  TfrmPalettePrompt form;
  EXPECT_EQ(form.windowTitle(), "Palettes");
  EXPECT_EQ(form.pages->tabText(0), "Animation Palette(s)");
  EXPECT_EQ(form.pages->tabText(1), "Importing Hi-Color images (24 bit)");
  EXPECT_EQ(form.height(), 350);
  EXPECT_GE(form.width(), 365);
  QStringList items;
  for (int i = 0; i < form.cboMaxColorsAnimation->count(); ++i)
    items.append(form.cboMaxColorsAnimation->itemText(i));
  EXPECT_EQ(items, (QStringList{"256", "128", "64", "32", "16", "8"}));

  // The settings of a first use show local palette, 256 colours, Nearest.
  form.ShowSettings(PaletteSettings());
  EXPECT_TRUE(form.optAnimationLocal->isChecked());
  EXPECT_EQ(form.cboMaxColorsAnimation->currentText(), "256");
  EXPECT_TRUE(form.optDitherNearest->isChecked());
  EXPECT_FALSE(form.chkDefault->isChecked());

  // Stored values outside the choices leave what was shown.
  form.ShowSettings({0, 100, 7, 32, true});
  EXPECT_TRUE(form.optAnimationSelf->isChecked());
  EXPECT_EQ(form.cboMaxColorsAnimation->currentText(), "256");
  EXPECT_TRUE(form.optDitherNearest->isChecked());
  // Results reads the controls, not the settings passed in, so the unmatched 100 and 7 come back
  // as 256 and 0; the import count 32 and the flag pass through.
  const PaletteSettings results = form.Results();
  EXPECT_EQ(results.paletteType, 0);
  EXPECT_EQ(results.maxColorCount, 256);
  EXPECT_EQ(results.ditherMethod, 0);
  EXPECT_EQ(results.maxImportCount, 32);
  EXPECT_TRUE(results.useDefaults);

  // Each control maps to one field of Results: the NS option gives type 1, Floyd gives dither 1,
  // and the combo text gives the count.
  form.optAnimationNS->setChecked(true);
  form.optDitherFloyd->setChecked(true);
  form.cboMaxColorsAnimation->setCurrentText("16");
  EXPECT_EQ(form.Results().paletteType, 1);
  EXPECT_EQ(form.Results().ditherMethod, 1);
  EXPECT_EQ(form.Results().maxColorCount, 16);
}

TEST(PalettePromptForm, AStoredCountOutsideTheListIsReplacedOnOk) {
  WriteSettingNumber(kMaxColorCountValue, 100);
  test::ScriptedUserInterface ui;
  // An empty answer is a cancelled dialog: the dialog is still shown the stored 100, and nothing
  // is written back.
  ui.paletteAnswers.push_back(std::nullopt);
  AskPaletteDefaults(ui);
  EXPECT_EQ(ui.paletteDialogs.back().maxColorCount, 100);
  EXPECT_EQ(ReadSettingNumber(kMaxColorCountValue, 0), 100);
  // The real form turns it into 256, and OK stores that.
  TfrmPalettePrompt form;
  // Results on the real form turns 100 into 256, and that becomes the OK answer the next
  // AskPaletteDefaults call stores.
  form.ShowSettings(ReadPaletteSettings());
  ui.paletteAnswers.push_back(form.Results());
  AskPaletteDefaults(ui);
  EXPECT_EQ(ReadSettingNumber(kMaxColorCountValue, 0), 256);
  // Removes the settings group this test wrote, so tests that run later see first-use values
  // again.
  QSettings(QSettings::NativeFormat, QSettings::UserScope, "Velmaro Software", "RED Avuzidar").remove("Settings");
}

TEST(FrameSizeForm, Controls) {
  TfrmFrameSize form;
  EXPECT_EQ(form.windowTitle(), "Frame Size Difference");
  EXPECT_EQ(form.optTrim->text(), "&Trim frame to match the animation size");
  EXPECT_EQ(form.optChange->text(), "&Change the animation size to match the frame size");
  EXPECT_TRUE(form.optChange->isChecked());
  EXPECT_EQ(form.chkDefault->text(), "&Make this the Default Action");
  EXPECT_TRUE(form.btnOk->isDefault());
  EXPECT_EQ(form.size(), QSize(445, 113));
}

TEST(FrameSizeForm, TheKeyboardStartsOnTheCheckedAnswer) {
  // Both answers are tried, so the test shows focus following the checked button rather than
  // resting on one fixed control.
  for (const bool trim : {false, true}) {
    TfrmFrameSize form;
    (trim ? form.optTrim : form.optChange)->setChecked(true);
    // The focus is only read after the form is shown and pending events are processed, once the
    // window has handed it out.
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), trim ? form.optTrim : form.optChange) << trim;
  }
}

} // namespace
} // namespace avuz
