/*
 * Builds the Palettes dialog: two tabs of radio buttons and colour-count lists, a default box, and
 * OK and Cancel. ShowSettings pushes a PaletteSettings into the controls, and Results reads them
 * back, mapping the animation options to palette types 0, 1 or 2 and the dither options to 0 or 1.
 * Each tab's options sit in a QButtonGroup owned by the page, so only one option per tab is
 * checked. The constructor checks the local palette and Floyd-Steinberg, so ShowSettings with
 * values outside the choices leaves those options checked.
 */
#include "dialogs/palette_prompt_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace avuz {

namespace {

// Each count of kColorCounts becomes an item's text, in order. SelectCount and Results find and
// read counts back through that text, so the items must stay plain numbers.
QComboBox* ColorCountList(QWidget* parent, const char* name) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  for (int count : kColorCounts)
    list->addItem(QString::number(count));
  return list;
}

// findText matches the whole text. A count not in the list gives -1, and the list keeps whatever
// item it had chosen before.
void SelectCount(QComboBox* list, int count) {
  const int index = list->findText(QString::number(count));
  if (index >= 0)
    list->setCurrentIndex(index);
}

// The object name is the same as the member that holds the option.
QRadioButton* Option(const QString& caption, const char* name, QWidget* parent) {
  auto* option = new QRadioButton(caption, parent);
  option->setObjectName(name);
  return option;
}

// The label's accelerator reaches the list.
QWidget* LabelledList(const QString& caption, QComboBox* list, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  // The left margin of 20 indents the row under the option placed above it.
  layout->setContentsMargins(20, 0, 0, 0);
  auto* label = new QLabel(caption, row);
  label->setBuddy(list);
  layout->addWidget(label);
  layout->addWidget(list);
  layout->addStretch();
  return row;
}

} // namespace

TfrmPalettePrompt::TfrmPalettePrompt(QWidget* parent) : QDialog(parent) {
  setObjectName("frmPalettePrompt");
  setWindowTitle("Palettes");
  setFont(QFont("Tahoma", 8));

  pages = new QTabWidget(this);
  // The page has no parent until addTab, which makes the tab widget its owner.
  auto* animationPage = new QWidget;
  optAnimationSelf = Option("Use self-&adapting global palette (Optimized)", "optAnimationSelf", animationPage);
  cboMaxColorsAnimation = ColorCountList(animationPage, "cboMaxColorsAnimation");
  optAnimationNS = Option("Use &Netscape (216 colors) web safe color cube", "optAnimationNS", animationPage);
  optAnimationLocal = Option("Use &local palette for new frames", "optAnimationLocal", animationPage);
  // The group, owned by the page, makes the three options exclusive: checking one unchecks the
  // other two.
  auto* animationGroup = new QButtonGroup(animationPage);
  for (QRadioButton* option : {optAnimationSelf, optAnimationNS, optAnimationLocal})
    animationGroup->addButton(option);
  auto* animationLayout = new QVBoxLayout(animationPage);
  animationLayout->addWidget(optAnimationSelf);
  animationLayout->addWidget(LabelledList("&Maximum number of colors", cboMaxColorsAnimation, animationPage));
  animationLayout->addWidget(optAnimationNS);
  animationLayout->addWidget(optAnimationLocal);
  animationLayout->addStretch();
  pages->addTab(animationPage, "Animation Palette(s)");

  auto* ditherPage = new QWidget;
  optDitherNearest = Option("N&earest (no error diffusion)", "optDitherNearest", ditherPage);
  optDitherFloyd = Option("&FloydSteinberg (high quality color mapping)", "optDitherFloyd", ditherPage);
  cboMaxColorsDither = ColorCountList(ditherPage, "cboMaxColorsDither");
  // The dither options get a group of their own, so their choice does not clear the animation
  // tab's choice.
  auto* ditherGroup = new QButtonGroup(ditherPage);
  ditherGroup->addButton(optDitherNearest);
  ditherGroup->addButton(optDitherFloyd);
  auto* ditherLayout = new QVBoxLayout(ditherPage);
  ditherLayout->addWidget(new QLabel("Dither Method", ditherPage));
  ditherLayout->addWidget(optDitherNearest);
  ditherLayout->addWidget(optDitherFloyd);
  ditherLayout->addWidget(LabelledList("&Maximum number of colors", cboMaxColorsDither, ditherPage));
  ditherLayout->addStretch();
  pages->addTab(ditherPage, "Importing Hi-Color images (24 bit)");

  chkDefault = new QCheckBox("Make this the &Default", this);
  chkDefault->setObjectName("chkDefault");
  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  // OK is the default button, so Enter accepts the dialog.
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  // accept and reject set the result that exec returns.
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages, 1);
  layout->addWidget(chkDefault);
  layout->addLayout(buttons);
  // Both tab captions in full, also where Tahoma is missing and the
  // stand-in font is wider.
  pages->setUsesScrollButtons(false);
  // minimumSizeHint is read after scroll buttons are turned off, so it covers both full tab
  // captions. The width is at least 365, or wider if the captions need it; the height is always
  // 350.
  setFixedSize(std::max(365, minimumSizeHint().width()), 350);

  // These are checked after the groups exist, and they stay checked until ShowSettings replaces
  // them.
  optAnimationLocal->setChecked(true);
  optDitherFloyd->setChecked(true);
}

void TfrmPalettePrompt::ShowSettings(const PaletteSettings& settings) {
  // Each known value checks its option, which unchecks the others in its group. A value such as 5
  // matches no branch, so the option already checked stays.
  if (settings.paletteType == 0)
    optAnimationSelf->setChecked(true);
  else if (settings.paletteType == 1)
    optAnimationNS->setChecked(true);
  else if (settings.paletteType == 2)
    optAnimationLocal->setChecked(true);
  // The count is chosen only if it is one of the list's items.
  SelectCount(cboMaxColorsAnimation, settings.maxColorCount);
  if (settings.ditherMethod == 0)
    optDitherNearest->setChecked(true);
  else if (settings.ditherMethod == 1)
    optDitherFloyd->setChecked(true);
  SelectCount(cboMaxColorsDither, settings.maxImportCount);
  chkDefault->setChecked(settings.useDefaults);
}

PaletteSettings TfrmPalettePrompt::Results() const {
  PaletteSettings results;
  // The first two options are tested in order; anything else gives 2, so the local palette is the
  // answer whenever neither of the others is checked.
  results.paletteType = optAnimationSelf->isChecked() ? 0 : optAnimationNS->isChecked() ? 1 : 2;
  // toInt of the current item's text. A list with no current item has empty text, which gives 0.
  results.maxColorCount = cboMaxColorsAnimation->currentText().toInt();
  // Only Floyd-Steinberg gives 1; nearest, or no option checked, gives 0.
  results.ditherMethod = optDitherFloyd->isChecked() ? 1 : 0;
  results.maxImportCount = cboMaxColorsDither->currentText().toInt();
  results.useDefaults = chkDefault->isChecked();
  return results;
}

} // namespace avuz
