#pragma once

#include <QString>
#include <QUrl>

namespace avuz {

// Every modal interaction of the editor: the window shows real dialogs, the
// tests answer from a script and record what was asked.
class UserInterface {
public:
  enum class Icon { Information, Warning, Error };
  enum class Answer { Yes, No, Cancel };

  struct FileDialog {
    QString title;
    QString folder;
    QString fileName;
    // "GIF Image (*.gif)"
    QString filter;
    // Appended when the user types a name without one (save only).
    QString defaultSuffix;
  };

  virtual ~UserInterface() = default;

  // The chosen path, or empty when the user cancelled.
  virtual QString AskOpenFileName(const FileDialog& dialog) = 0;
  // Asks before replacing an existing file.
  virtual QString AskSaveFileName(const FileDialog& dialog) = 0;
  // An empty caption stands for the application title.
  virtual Answer AskYesNoCancel(const QString& caption, const QString& text) = 0;
  virtual void ShowMessage(Icon icon, const QString& caption, const QString& text) = 0;
  virtual void ShowAbout() = 0;
  // The HTML that embeds a Flash movie of that size and name (TSWFHTMLFrm).
  virtual void ShowFlashHtml(int width, int height, const QString& movieFileName, bool loop) = 0;
  // Hands the file or web page to the desktop's opener; false when it could
  // not start an application for it.
  virtual bool OpenWithDesktop(const QUrl& url) = 0;
  virtual void Beep() = 0;
};

} // namespace avuz
