// The dialog "HTML to insert for Flash Movies" (TSWFHTMLFrm).
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "dialogs/swf_html_form.h"
#include "swf/flash_html.h"

namespace avuz {
namespace {

// The minimum size equals the maximum, so the dialog cannot be resized. The memo neither wraps nor
// uses a proportional font, so the HTML lines keep their layout.
TEST(SwfHtmlForm, ShowsTheHtmlInAFixedReadOnlyMemo) {
  TSWFHTMLFrm form;
  FillFlashHtml(form, 100, 50, "anim.swf", true);
  EXPECT_EQ(form.windowTitle(), "HTML to insert for Flash Movies");
  EXPECT_EQ(form.size(), QSize(524, 325));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_TRUE(form.Label1->wordWrap());
  EXPECT_TRUE(form.Label1->text().startsWith("Here is the HTML required for the Flash movie."));
  EXPECT_TRUE(form.mmoFlash->isReadOnly());
  EXPECT_EQ(form.mmoFlash->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_TRUE(QFontInfo(form.mmoFlash->font()).fixedPitch());
  EXPECT_EQ(form.BitBtn1->text(), "Copy &HTML to Clipboard");
  EXPECT_EQ(form.Button1->text(), "Close");
  EXPECT_TRUE(form.Button1->isDefault());
  // The text has 13 lines. The width and height appear twice, on the ID=Untitled line and on a
  // later line, and loop true is written as VALUE=true.
  const QStringList lines = form.mmoFlash->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 13);
  EXPECT_EQ(lines[4], "  ID=Untitled WIDTH=100 HEIGHT=50>");
  EXPECT_EQ(lines[5], "<PARAM NAME=movie VALUE=\"anim.swf\">");
  EXPECT_EQ(lines[7], "<PARAM NAME=loop VALUE=true>");
  EXPECT_TRUE(lines[9].startsWith("  WIDTH=100 HEIGHT=50"));
}

TEST(SwfHtmlForm, CopyPutsTheLinesOnTheClipboardEachTime) {
  TSWFHTMLFrm form;
  FillFlashHtml(form, 10, 20, "my movie.swf", false);
  QStringList notices;
  form.ShowNotice = [&](const QString& text) { notices.append(text); };
  // The expectation comes from FlashHtmlText with the same arguments, so memo and generator must
  // agree. The space in "my movie.swf" is kept as it is.
  const QString expected = QString::fromStdString(FlashHtmlText(10, 20, "my movie.swf", false));
  form.BitBtn1->click();
  EXPECT_EQ(QApplication::clipboard()->text(), expected);
  // Overwriting the clipboard between clicks proves the second click copies again. ShowNotice is
  // replaced so each notice is recorded instead of shown.
  QApplication::clipboard()->setText("something else");
  form.BitBtn1->click();
  EXPECT_EQ(QApplication::clipboard()->text(), expected);
  EXPECT_EQ(notices, QStringList({"Copied HTML to the clipboard.", "Copied HTML to the clipboard."}));
  // Copying neither accepts nor closes the dialog.
  EXPECT_FALSE(form.result() == QDialog::Accepted);
}

// Close accepts the dialog and hides it.
TEST(SwfHtmlForm, CloseAcceptsTheDialog) {
  TSWFHTMLFrm form;
  form.show();
  form.Button1->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.isVisible());
}

} // namespace
} // namespace avuz
