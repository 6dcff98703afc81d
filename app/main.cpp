/*
 * Starts the application: it sets the application identity, parses the command line and installs
 * the main-thread waker before any window exists. It then shows the main window with the Qt user
 * interface and opens the file named on the command line, if any.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMessageBox>
#include <exception>

#include "gif_main_form.h"
#include "main_thread_waker.h"
#include "product_info.h"
#include "qt_user_interface.h"

namespace {

// Whatever a handler did not expect ends here: shown, and the window keeps
// running.
class TApplication final : public QApplication {
public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      QMessageBox::critical(activeWindow(), avuz::ApplicationTitle(), QString::fromUtf8(error.what()));
    }
    // Returning false after the message box reports the event as not handled.
    return false;
  }
};

} // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  QApplication::setOrganizationName("Velmaro Software");
  QApplication::setApplicationName("RED Avuzidar");
  QApplication::setApplicationVersion(avuz::kProductVersion);
  QApplication::setDesktopFileName("avuzidar");
  avuz::SetApplicationTitle(avuz::kProductName);

  QCommandLineParser parser;
  parser.setApplicationDescription("An editor for animated GIF images for web pages.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("file", "A GIF file to open.", "[FILE.gif]");
  parser.process(app);

  // Created first, so it records this thread as the main one before the window or the interface
  // exists.
  avuz::TMainThreadWaker waker;
  avuz::QtUserInterface ui;
  avuz::TfrmGifMain window(ui);
  // The interface gets its owner only after the window exists, since the window takes the
  // interface in its constructor.
  ui.SetOwner(&window);
  window.show();
  // A file named on the command line opens as a dropped file does.
  if (!parser.positionalArguments().isEmpty())
    window.Editor().FilesDropped({QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath()});
  return app.exec();
}
