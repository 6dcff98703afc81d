/*
 * Runs a three-page wizard in one dialog: all pages are built up front and ShowWizardPage shows
 * the one page_ names, so Back and Next only move page_ and call it. The pictures page keeps its
 * list in a TListBoxHrz, and the add, remove and move handlers each refresh the move, remove and
 * Next buttons after changing it. Stepping Next past the last page accepts the dialog, after which
 * Choices reads the loop, delay and picture answers straight from the widgets.
 */
#include "dialogs/new_gif_wizard_form.h"

#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/list_box_hrz.h"
#include "editor_import_prompts.h"
#include "program_folder.h"

namespace avuz {

namespace {

constexpr int kLastPage = 3;

// Builds an empty page with a bold 15-pixel Tahoma heading and hands back its layout through body,
// so the caller can reuse one variable for every page.
QWidget* WizardPage(QWidget* parent, const QString& heading, QVBoxLayout*& body) {
  auto* page = new QWidget(parent);
  body = new QVBoxLayout(page);
  body->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(heading, page);
  QFont font("Tahoma");
  font.setPixelSize(15);
  font.setBold(true);
  title->setFont(font);
  body->addWidget(title);
  return page;
}

} // namespace

TfrmNewGifWizard::TfrmNewGifWizard(UserInterface& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setObjectName("frmNewGifWizard");
  setWindowTitle("Animation Wizard");
  setFont(QFont("Tahoma", 8));

  QVBoxLayout* body = nullptr;
  pnlLoop = WizardPage(this, "Animation Loop and Frame Delay", body);
  body->addWidget(new QLabel("Would you like to loop the animation?", pnlLoop));
  optLoopInfinite = new QRadioButton("&Yes, play the animation infinitely", pnlLoop);
  optLoopInfinite->setChecked(true);
  optLoopPlay = new QRadioButton("&Play it", pnlLoop);
  spinLoop = new QSpinBox(pnlLoop);
  spinLoop->setRange(0, 65535);
  spinLoop->setValue(1);
  // The count stays disabled while the infinite choice is checked; optLoopInfiniteClick enables it
  // only when Play it is checked.
  spinLoop->setEnabled(false);
  // Five characters hold the top of the range, 65535.
  spinLoop->findChild<QLineEdit*>()->setMaxLength(5);
  auto* playRow = new QHBoxLayout;
  playRow->addWidget(optLoopPlay);
  playRow->addWidget(spinLoop);
  playRow->addWidget(new QLabel("time(s)", pnlLoop));
  playRow->addStretch();
  body->addWidget(optLoopInfinite);
  body->addLayout(playRow);
  auto* delayLabel = new QLabel("How long would you like each frame to be &displayed?", pnlLoop);
  spinDelay = new QDoubleSpinBox(pnlLoop);
  spinDelay->setDecimals(2);
  spinDelay->setSingleStep(0.01);
  // Delays run from 0 to 100 seconds in steps of a hundredth.
  spinDelay->setRange(0, 100);
  spinDelay->setValue(1.0);
  delayLabel->setBuddy(spinDelay);
  auto* delayRow = new QHBoxLayout;
  delayRow->addWidget(spinDelay);
  delayRow->addWidget(new QLabel("Seconds", pnlLoop));
  delayRow->addStretch();
  body->addWidget(delayLabel);
  body->addLayout(delayRow);
  body->addStretch();
  connect(optLoopInfinite, &QRadioButton::clicked, this, &TfrmNewGifWizard::optLoopInfiniteClick);
  // Both radio buttons share one handler, since it reads the state of Play it and not which button
  // was clicked.
  connect(optLoopPlay, &QRadioButton::clicked, this, &TfrmNewGifWizard::optLoopInfiniteClick);

  pnlImages = WizardPage(this, "Frame Images", body);
  auto* listLabel = new QLabel("&Select the images you would like to include in the animation.", pnlImages);
  lbImages = new TListBoxHrz(pnlImages);
  lbImages->setObjectName("lbImages");
  listLabel->setBuddy(lbImages);
  btnMoveUp = new QToolButton(pnlImages);
  btnMoveUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  btnMoveUp->setToolTip("Move Image Up");
  btnMoveDown = new QToolButton(pnlImages);
  btnMoveDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  btnMoveDown->setToolTip("Move Image Down");
  btnImageRemove = new QPushButton("&Remove Image", pnlImages);
  btnImageAdd = new QPushButton("&Add Image(s)...", pnlImages);
  auto* moves = new QVBoxLayout;
  moves->addWidget(btnMoveUp);
  moves->addWidget(btnMoveDown);
  moves->addStretch();
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(lbImages, 1);
  listRow->addLayout(moves);
  auto* listButtons = new QHBoxLayout;
  listButtons->addStretch();
  listButtons->addWidget(btnImageRemove);
  listButtons->addWidget(btnImageAdd);
  body->addWidget(listLabel);
  body->addLayout(listRow, 1);
  body->addLayout(listButtons);
  // Selection changes, by mouse or by setCurrentRow, refresh the move and remove buttons.
  connect(lbImages, &QListWidget::currentRowChanged, this, &TfrmNewGifWizard::lbImagesClick);
  connect(btnMoveUp, &QToolButton::clicked, this, &TfrmNewGifWizard::btnMoveUpClick);
  connect(btnMoveDown, &QToolButton::clicked, this, &TfrmNewGifWizard::btnMoveDownClick);
  connect(btnImageRemove, &QPushButton::clicked, this, &TfrmNewGifWizard::btnImageRemoveClick);
  connect(btnImageAdd, &QPushButton::clicked, this, &TfrmNewGifWizard::btnImageAddClick);

  pnlFinish = WizardPage(this, "Finish Wizard", body);
  auto* finish = new QLabel("Congratulations! The animation wizard has everything it needs to create a new "
                            "animation. All you have to do is selected the Finish button. It will take a few moments "
                            "for the animation wizard to build the animated gif image.",
                            pnlFinish);
  finish->setWordWrap(true);
  body->addWidget(finish);
  body->addStretch();

  btnBack = new QPushButton("Back", this);
  btnNext = new QPushButton("Next", this);
  btnNext->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  // Enter always means Next, whichever button has the focus; Escape cancels.
  for (QPushButton* button : {btnBack, btnCancel, btnImageRemove, btnImageAdd})
    button->setAutoDefault(false);
  connect(btnBack, &QPushButton::clicked, this, &TfrmNewGifWizard::btnBackClick);
  connect(btnNext, &QPushButton::clicked, this, &TfrmNewGifWizard::btnNextClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmNewGifWizard::btnCancelClick);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnBack);
  buttons->addWidget(btnNext);
  buttons->addSpacing(8);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  // Each page gets a stretchable slot, but hidden pages take no space, so only the page
  // ShowWizardPage leaves visible fills the dialog.
  for (QWidget* page : {pnlLoop, pnlImages, pnlFinish})
    layout->addWidget(page, 1);
  layout->addLayout(buttons);
  setFixedSize(369, 310);

  // Opens on page 1 with Back disabled; lbImagesClick then disables the move and remove buttons,
  // since the list starts empty.
  ShowWizardPage();
  lbImagesClick();
}

UserInterface::NewAnimationChoices TfrmNewGifWizard::Choices() const {
  UserInterface::NewAnimationChoices choices;
  // loopCount is read whichever radio is checked, so it holds the spin box value even for an
  // infinite loop.
  choices.loopInfinite = optLoopInfinite->isChecked();
  choices.loopCount = spinLoop->value();
  choices.delaySeconds = spinDelay->value();
  for (int i = 0; i < lbImages->count(); ++i)
    choices.images.append(lbImages->item(i)->text());
  return choices;
}

void TfrmNewGifWizard::btnBackClick() {
  // Back never goes below page 1.
  page_ = std::max(page_ - 1, 1);
  ShowWizardPage();
}

void TfrmNewGifWizard::btnNextClick() {
  // No upper bound here: reaching page 4 makes ShowWizardPage accept the dialog, leaving page_ one
  // past the last page.
  ++page_;
  ShowWizardPage();
}

void TfrmNewGifWizard::ShowWizardPage() {
  if (page_ > kLastPage) {
    accept();
    return;
  }
  pnlLoop->setVisible(page_ == 1);
  pnlImages->setVisible(page_ == 2);
  pnlFinish->setVisible(page_ == 3);
  btnBack->setEnabled(page_ > 1);
  // Next stays disabled on the pictures page until at least one picture is listed; the other pages
  // always allow it.
  btnNext->setEnabled(page_ != 2 || lbImages->count() > 0);
  btnNext->setText(page_ == kLastPage ? "Finish" : "Next");
}

void TfrmNewGifWizard::optLoopInfiniteClick() { spinLoop->setEnabled(optLoopPlay->isChecked()); }

void TfrmNewGifWizard::btnImageAddClick() {
  UserInterface::FileDialog dialog;
  dialog.title = "Add Image(s)";
  dialog.folder = ProgramFolder() + "images/";
  // Without the program's picture folder, the next pictures are likeliest
  // beside the last ones listed.
  if (!QFileInfo(dialog.folder).isDir() && lbImages->count() > 0)
    dialog.folder = QFileInfo(lbImages->item(lbImages->count() - 1)->text()).absolutePath() + '/';
  dialog.filter = PictureFileFilter();
  const QStringList chosen = ui_.AskOpenFileNames(dialog);
  for (const QString& path : chosen)
    lbImages->AddEntry(path);
  // When pictures arrive in a list with no selection, the first row is selected so the move and
  // remove buttons have something to act on.
  if (lbImages->currentRow() < 0 && lbImages->count() > 0)
    lbImages->setCurrentRow(0);
  btnNext->setEnabled(lbImages->count() > 0);
  lbImagesClick();
}

void TfrmNewGifWizard::lbImagesClick() {
  const int count = lbImages->count();
  const int selected = lbImages->currentRow();
  btnMoveDown->setEnabled(count >= 2 && selected >= 0 && selected != count - 1);
  btnMoveUp->setEnabled(count >= 2 && selected > 0);
  btnImageRemove->setEnabled(selected >= 0);
}

void TfrmNewGifWizard::btnImageRemoveClick() {
  const int selected = lbImages->currentRow();
  if (selected >= 0) {
    // The move buttons keep their state until the list is clicked again.
    const QSignalBlocker quiet(lbImages);
    lbImages->DeleteEntry(selected);
    if (lbImages->count() > 0)
      lbImages->setCurrentRow(std::max(selected - 1, 0));
    // With the list's signals blocked, remove is updated by hand; it ends disabled only when the
    // list became empty.
    btnImageRemove->setEnabled(lbImages->currentRow() >= 0);
  }
  // Removing the last picture disables Next again.
  btnNext->setEnabled(lbImages->count() > 0);
}

void TfrmNewGifWizard::btnMoveUpClick() { MoveSelected(-1); }

void TfrmNewGifWizard::btnMoveDownClick() { MoveSelected(1); }

void TfrmNewGifWizard::MoveSelected(int step) {
  const int selected = lbImages->currentRow();
  // Example: with rows 0 to 3 and row 3 selected, a step of 1 gives target 4, which is out of
  // range, so nothing moves; a step of -1 swaps rows 3 and 2 and selects 2.
  const int target = selected + step;
  if (selected < 0 || target < 0 || target >= lbImages->count())
    return;
  // Only the texts change places, so the scroll width needs no new measuring.
  lbImages->SwapEntries(selected, target);
  lbImages->setCurrentRow(target);
  lbImagesClick();
}

} // namespace avuz
