/*
 * Builds the HTML dialog: a wrapped explanation, a read-only monospaced memo without line wrap, a
 * copy button and Close. FillFlashHtml joins the lines from FlashHtmlLines with line feeds into
 * the memo. ClipboardText rebuilds them as lines ending in CR LF, and BitBtn1Click puts that text
 * on the clipboard and calls ShowNotice, which the constructor sets to a message box.
 * ShowFlashHtml fills a dialog made on the stack and runs it modally.
 */
#include "dialogs/swf_html_form.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "product_info.h"
#include "swf/flash_html.h"

namespace avuz {

TSWFHTMLFrm::TSWFHTMLFrm(QWidget* parent) : QDialog(parent) {
  setObjectName("SWFHTMLFrm");
  setWindowTitle("HTML to insert for Flash Movies");

  Label1 = new QLabel("Here is the HTML required for the Flash movie. Copy and paste it in the HTML page in which "
                      "you want the movie to appear. You also need to upload the .swf file for it appear on your "
                      "web site.",
                      this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);

  mmoFlash = new QPlainTextEdit(this);
  mmoFlash->setObjectName("mmoFlash");
  mmoFlash->setReadOnly(true);
  // No wrapping, with both scroll bars always on, keeps each HTML line whole on one row.
  mmoFlash->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmoFlash->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoFlash->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont font("Courier New", 8);
  font.setStyleHint(QFont::TypeWriter);
  // If the font matched for Courier New is not fixed-pitch, the system's fixed font is used at the
  // same point size of 8.
  if (!QFontInfo(font).fixedPitch()) {
    const int size = font.pointSize();
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(size);
  }
  mmoFlash->setFont(font);

  BitBtn1 = new QPushButton("Copy &HTML to Clipboard", this);
  BitBtn1->setObjectName("BitBtn1");
  // Not auto-default, so Enter reaches Close instead of copying.
  BitBtn1->setAutoDefault(false);
  connect(BitBtn1, &QPushButton::clicked, this, &TSWFHTMLFrm::BitBtn1Click);
  Button1 = new QPushButton("Close", this);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtn1);
  buttons->addStretch();
  buttons->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(mmoFlash, 1);
  layout->addLayout(buttons);
  setFixedSize(524, 325);

  // The default notice shows an icon-less box, titled with the application title, and waits for
  // OK; the member can be replaced after construction.
  ShowNotice = [this](const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok, this);
    box.exec();
  };
}

QString TSWFHTMLFrm::ClipboardText() const {
  QString text;
  // Every line gets CR LF, including the last: the text "a\nb" becomes "a\r\nb\r\n".
  for (const QString& line : mmoFlash->toPlainText().split('\n'))
    text += line + "\r\n";
  return text;
}

void TSWFHTMLFrm::BitBtn1Click() {
  QApplication::clipboard()->setText(ClipboardText());
  ShowNotice("Copied HTML to the clipboard.");
}

void FillFlashHtml(TSWFHTMLFrm& form, int width, int height, const QString& movieFileName, bool loop) {
  QStringList lines;
  // The file name and the lines cross between QString and std::string through toStdString and
  // fromStdString, both UTF-8.
  for (const std::string& line : FlashHtmlLines(width, height, movieFileName.toStdString(), loop))
    lines.append(QString::fromStdString(line));
  form.mmoFlash->setPlainText(lines.join('\n'));
}

void ShowFlashHtml(QWidget* owner, int width, int height, const QString& movieFileName, bool loop) {
  // The dialog is local and is destroyed when exec returns.
  TSWFHTMLFrm form(owner);
  FillFlashHtml(form, width, height, movieFileName, loop);
  form.exec();
}

} // namespace avuz
