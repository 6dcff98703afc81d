#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace avuz {

// "HTML to insert for Flash Movies": the HTML that embeds a movie, ready to
// be copied to the clipboard.
class TSWFHTMLFrm final : public QDialog {
  Q_OBJECT

public:
  explicit TSWFHTMLFrm(QWidget* parent = nullptr);

  QLabel* Label1;
  QPlainTextEdit* mmoFlash;
  QPushButton* BitBtn1;
  QPushButton* Button1;

  // Puts the memo's lines on the clipboard, each ended by a carriage
  // return and a line feed, and says so; the dialog stays open.
  void BitBtn1Click();
  // The memo's text as the clipboard gets it.
  QString ClipboardText() const;
  // Shows the confirmation; a plain message box unless a test answers it.
  std::function<void(const QString& text)> ShowNotice;
};

// Builds the HTML for the movie and shows the dialog modally.
void ShowFlashHtml(QWidget* owner, int width, int height, const QString& movieFileName, bool loop);
// The dialog filled, not shown.
void FillFlashHtml(TSWFHTMLFrm& form, int width, int height, const QString& movieFileName, bool loop);

} // namespace avuz
