/*
 * Sets up the frameless progress window: a centred file-name label, a bar from 0 to 100, a hidden
 * progress label and a Cancel button, stacked and centred on the primary screen. SetStepText
 * shortens long text to fit the label's room. reject records the cancel so that the running
 * operation sees it through Cancelled.
 */
#include "dialogs/progress_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace avuz {

TfrmProgress::TfrmProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      lblFileName_(new QLabel(this)),
      prgBar_(new QProgressBar(this)),
      lblProgress_(new QLabel(this)),
      btnCancel_(new QPushButton("Cancel", this)) {
  setObjectName("frmProgress");
  // Not modal, so the other windows are not blocked while it shows.
  setModal(false);
  setFixedSize(292, 98);
  lblFileName_->setObjectName("lblFileName");
  lblFileName_->setAlignment(Qt::AlignCenter);
  prgBar_->setObjectName("prgBar");
  prgBar_->setRange(0, 100);
  prgBar_->setValue(0);
  lblProgress_->setObjectName("lblProgress");
  lblProgress_->setAlignment(Qt::AlignCenter);
  // Hidden until an operation shows it; while hidden, the layout gives its room to the other
  // widgets.
  lblProgress_->hide();
  btnCancel_->setObjectName("btnCancel");
  // Cancel is the default button, so Enter presses it.
  btnCancel_->setDefault(true);
  btnCancel_->setAutoDefault(true);
  // This goes through the overridden reject, so both the button and QDialog's Escape handling set
  // the cancelled flag.
  connect(btnCancel_, &QPushButton::clicked, this, &TfrmProgress::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblFileName_);
  layout->addWidget(prgBar_);
  layout->addWidget(lblProgress_);
  layout->addWidget(btnCancel_, 0, Qt::AlignHCenter);

  // Centres the fixed size on the primary screen's whole geometry. With no screen, the window
  // stays where Qt places it.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
}

void TfrmProgress::SetStepText(const QString& text) {
  const QMargins margins = layout()->contentsMargins();
  // The room is the window width less the layout's side margins; for example, 292 wide with
  // margins of 9 each leaves 274 pixels.
  const int room = width() - margins.left() - margins.right();
  const QString shown = lblFileName_->fontMetrics().elidedText(text, Qt::ElideMiddle, room);
  lblFileName_->setText(shown);
  // The tip holds the full text only when the text was shortened; an empty QString removes the tip
  // otherwise.
  lblFileName_->setToolTip(shown == text ? QString() : text);
}

void TfrmProgress::reject() {
  // The flag is set before the dialog closes, so a poll made after it hides still sees the cancel.
  cancelled_ = true;
  QDialog::reject();
}

} // namespace avuz
