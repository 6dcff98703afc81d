/*
 * Builds a fixed-size dialog that shows an HTML image tag for a file of known width and height.
 * Each edit of the link, hint or border field rebuilds the whole tag through HtmlImageTag into
 * txtHTML. The border field has arrow buttons and Up/Down keys that step a non-negative counter,
 * borderPosition_. The counter writes its number back into the field, and that rebuilds the tag.
 * Copy puts the text on the clipboard and reports it through UserInterface, and Close ends the
 * dialog.
 */
#include "dialogs/gif_html_code_form.h"

#include <algorithm>
#include <limits>

#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "imaging/html_image_tag.h"
#include "user_interface.h"

namespace avuz {

namespace {

// The buddy gets the focus when the label's & mnemonic is pressed.
QLabel* FieldLabel(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setBuddy(buddy);
  return label;
}

} // namespace

TfrmGifHTMLCode::TfrmGifHTMLCode(UserInterface& ui, const QString& fileName, int width, int height, QWidget* parent)
    : QDialog(parent), ui_(ui), width_(width), height_(height) {
  setObjectName("frmGifHTMLCode");
  setWindowTitle("HTML Code");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);

  auto* Label7 = new QLabel("Fill in any extra image tag attributes you would like to include into the HTML "
                            "code, then select the Copy button which will copy the HTML to the clipboard.",
                            this);
  Label7->setObjectName("Label7");
  Label7->setWordWrap(true);

  auto* Label26 = new QGroupBox("Image Attributes", this);
  Label26->setObjectName("Label26");
  txtFileName = new QLineEdit(fileName, Label26);
  txtFileName->setObjectName("txtFileName");
  txtFileName->setReadOnly(true);
  // Read-only shows in the button-face colour.
  QPalette face = txtFileName->palette();
  face.setColor(QPalette::Base, face.color(QPalette::Button));
  txtFileName->setPalette(face);
  txtLink = new QLineEdit(Label26);
  txtLink->setObjectName("txtLink");
  txtHint = new QLineEdit(Label26);
  txtHint->setObjectName("txtHint");
  txtBorder = new QLineEdit(Label26);
  txtBorder->setObjectName("txtBorder");
  txtBorder->setFixedWidth(48);
  // Two stacked arrow buttons beside the field make up the up-down control.
  udBorderUp = new QToolButton(Label26);
  udBorderUp->setObjectName("udBorderUp");
  udBorderUp->setArrowType(Qt::UpArrow);
  udBorderDown = new QToolButton(Label26);
  udBorderDown->setObjectName("udBorderDown");
  udBorderDown->setArrowType(Qt::DownArrow);
  // Holding a button repeats the step. Each button is half the field's height, so the pair lines
  // up with it. NoFocus keeps the keyboard focus where it was when a button is clicked.
  for (QToolButton* button : {udBorderUp, udBorderDown}) {
    button->setAutoRepeat(true);
    button->setFixedSize(18, txtBorder->sizeHint().height() / 2);
    button->setFocusPolicy(Qt::NoFocus);
  }
  auto* upDown = new QVBoxLayout;
  upDown->setSpacing(0);
  upDown->addWidget(udBorderUp);
  upDown->addWidget(udBorderDown);
  auto* border = new QHBoxLayout;
  border->setSpacing(0);
  border->addWidget(txtBorder);
  border->addLayout(upDown);
  border->addStretch();

  auto* fields = new QGridLayout(Label26);
  fields->addWidget(FieldLabel("&File Name:", txtFileName, Label26), 0, 0);
  fields->addWidget(txtFileName, 0, 1);
  fields->addWidget(FieldLabel("&Link:", txtLink, Label26), 1, 0);
  fields->addWidget(txtLink, 1, 1);
  fields->addWidget(FieldLabel("Hin&t (Alt tag):", txtHint, Label26), 2, 0);
  fields->addWidget(txtHint, 2, 1);
  fields->addWidget(FieldLabel("&Border:", txtBorder, Label26), 3, 0);
  fields->addLayout(border, 3, 1);

  txtHTML = new QPlainTextEdit(this);
  txtHTML->setObjectName("txtHTML");
  txtHTML->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* Label25 = new QLabel("&HTML Code", this);
  Label25->setObjectName("Label25");
  Label25->setBuddy(txtHTML);

  btnCopy = new QPushButton("&Copy To Clipboard", this);
  btnCopy->setObjectName("btnCopy");
  btnCancel = new QPushButton("Close", this);
  btnCancel->setObjectName("btnCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnCopy);
  buttons->addStretch();
  buttons->addWidget(btnCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label7);
  layout->addWidget(Label26);
  layout->addWidget(Label25);
  layout->addWidget(txtHTML, 1);
  layout->addLayout(buttons);
  setFixedSize(387, 331);

  // All three fields feed the same tag, so they share one slot. The read-only file name never
  // changes and is not connected.
  connect(txtLink, &QLineEdit::textChanged, this, &TfrmGifHTMLCode::txtLinkChange);
  connect(txtHint, &QLineEdit::textChanged, this, &TfrmGifHTMLCode::txtLinkChange);
  connect(txtBorder, &QLineEdit::textChanged, this, &TfrmGifHTMLCode::txtLinkChange);
  connect(udBorderUp, &QToolButton::clicked, this, [this] { udBorderClick(true); });
  connect(udBorderDown, &QToolButton::clicked, this, [this] { udBorderClick(false); });
  // Lets eventFilter take Up and Down before the line edit sees them.
  txtBorder->installEventFilter(this);
  connect(btnCopy, &QPushButton::clicked, this, &TfrmGifHTMLCode::btnCopyClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmGifHTMLCode::btnCancelClick);

  // The border field receives its first number, which builds the tag.
  txtBorder->setText("0");
  txtLink->setFocus();
}

// Reads every field on each call. The border goes to HtmlImageTag as raw text, so whatever is
// typed, even a word, reaches the tag unchanged.
void TfrmGifHTMLCode::txtLinkChange() {
  HtmlImageTagFields fields;
  fields.fileName = txtFileName->text().toStdString();
  fields.width = width_;
  fields.height = height_;
  fields.link = txtLink->text().toStdString();
  fields.hint = txtHint->text().toStdString();
  fields.border = txtBorder->text().toStdString();
  txtHTML->setPlainText(QString::fromStdString(HtmlImageTag(fields)));
}

void TfrmGifHTMLCode::udBorderClick(bool up) {
  // The control follows a number typed into the field.
  bool isNumber = false;
  // The text is trimmed first, so " 7 " counts as 7 and a typed -5 becomes 0. Text that is not a
  // number leaves the last position in place: with position 3 and "abc" in the field, Up writes
  // "4".
  const int typed = txtBorder->text().trimmed().toInt(&isNumber);
  if (isNumber)
    borderPosition_ = std::max(0, typed);
  // Without wrap-around: the largest number stays where it is.
  borderPosition_ = up ? borderPosition_ + (borderPosition_ < std::numeric_limits<int>::max())
                       : std::max(0, borderPosition_ - 1);
  // Setting the text fires textChanged, which rebuilds the tag with the new border.
  txtBorder->setText(QString::number(borderPosition_));
}

bool TfrmGifHTMLCode::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtBorder && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      udBorderClick(key == Qt::Key_Up);
      // Consuming the key stops the line edit from also handling it, for example by moving the
      // cursor.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmGifHTMLCode::btnCopyClick() {
  const QString text = txtHTML->toPlainText();
  // With nothing to copy, the clipboard is left alone and no message appears.
  if (text.isEmpty())
    return;
  QGuiApplication::clipboard()->setText(text);
  ui_.ShowMessage(UserInterface::Icon::Information, "", "HTML Code successfully copied to clipboard.");
}

// Close ends the dialog through accept, so the caller sees Accepted whichever way it was closed.
void TfrmGifHTMLCode::btnCancelClick() { accept(); }

} // namespace avuz
