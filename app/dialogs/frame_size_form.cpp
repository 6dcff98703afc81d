/*
 * Asks, in a fixed-size dialog, whether a picture larger than the animation should be trimmed or
 * should make the animation grow, and whether that answer becomes the default. OK accepts and
 * Cancel rejects, and the caller reads optTrim, optChange and chkDefault afterwards.
 */
#include "dialogs/frame_size_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace avuz {

TfrmFrameSize::TfrmFrameSize(QWidget* parent) : QDialog(parent) {
  setObjectName("frmFrameSize");
  setWindowTitle("Frame Size Difference");
  // Only a close box: no help or context buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* label = new QLabel("The image dimensions are larger than the animation, how should this be handled?", this);
  label->setWordWrap(true);
  optTrim = new QRadioButton("&Trim frame to match the animation size", this);
  optTrim->setObjectName("optTrim");
  optChange = new QRadioButton("&Change the animation size to match the frame size", this);
  optChange->setObjectName("optChange");
  // An untouched dialog answers "change the animation size". A caller that checks optTrim before
  // showing gets the focus on optTrim through showEvent.
  optChange->setChecked(true);
  chkDefault = new QCheckBox("&Make this the Default Action", this);
  chkDefault->setObjectName("chkDefault");
  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  // Enter accepts with whichever option is checked.
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* options = new QVBoxLayout;
  options->addWidget(optTrim);
  options->addWidget(optChange);
  options->addWidget(chkDefault);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addStretch();
  auto* body = new QHBoxLayout;
  body->addLayout(options, 1);
  body->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addLayout(body);
  // The user cannot resize the dialog, so the wrapped question and the three options must fit in
  // 445 by 113.
  setFixedSize(445, 113);
}

// The keyboard starts on the answer given, not on the first one listed.
void TfrmFrameSize::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  (optTrim->isChecked() ? optTrim : optChange)->setFocus();
}

} // namespace avuz
