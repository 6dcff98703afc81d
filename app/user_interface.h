#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

#include "common/color_value.h"
#include "import/palette_settings.h"

namespace avuz {

class TGIFImage;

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
    // Asks before an existing file of the chosen name is replaced (save
    // only); off when the name is not the one written.
    bool confirmOverwrite = true;
  };

  // What the frame export dialog starts from.
  struct ExporterRequest {
    const TGIFImage* document = nullptr;
    // The frame rows' captions, and the rows selected.
    QStringList captions;
    std::vector<int> selected;
    // Where the save dialog starts.
    QString folder;
  };

  // The wizard's optimized copy of the document.
  struct OptimizedAnimation {
    std::unique_ptr<TGIFImage> image;
    // For each frame of image, the position of the frame it came from.
    std::vector<int> sourceFrames;
  };

  // The colour chosen in the transparent colour picker: its entry in the
  // frame's table (-1 when the table lacks it) and the colour itself.
  struct TransparentPick {
    int index = 0;
    TColor color = 0;
  };

  // What the frame-size question shows and answers.
  struct FrameSizeChoice {
    bool trim = false;
    bool makeDefault = false;
  };

  // What the new-animation wizard collected.
  struct NewAnimationChoices {
    bool loopInfinite = true;
    int loopCount = 1;
    double delaySeconds = 1.0;
    // Full paths in the order they become frames.
    QStringList images;
  };

  // A modeless progress window (TfrmProgress) over a long operation that
  // runs on this thread, with the main window disabled until it goes.
  class ProgressWindow {
  public:
    virtual ~ProgressWindow() = default;
    // The step's text, repainted at once.
    virtual void SetText(const QString& text) = 0;
    // The bar runs from 0 to maximum and stands at 0.
    virtual void SetMaximum(int maximum) = 0;
    virtual void Step() = 0;
    // Handles pending events first: a click on Cancel lands here.
    virtual bool Cancelled() = 0;
  };

  virtual ~UserInterface() = default;

  // The chosen path, or empty when the user cancelled.
  virtual QString AskOpenFileName(const FileDialog& dialog) = 0;
  // Several files may be chosen; empty when the user cancelled.
  virtual QStringList AskOpenFileNames(const FileDialog& dialog) = 0;
  // Asks before replacing an existing file.
  virtual QString AskSaveFileName(const FileDialog& dialog) = 0;
  // An empty caption stands for the application title.
  virtual Answer AskYesNoCancel(const QString& caption, const QString& text) = 0;
  // detail, when given, says what went wrong in the reader's words.
  virtual void ShowMessage(Icon icon, const QString& caption, const QString& text, const QString& detail = {}) = 0;
  virtual void ShowAbout() = 0;
  // The HTML that embeds a Flash movie of that size and name (TSWFHTMLFrm).
  virtual void ShowFlashHtml(int width, int height, const QString& movieFileName, bool loop) = 0;
  // Hands the file or web page to the desktop's opener; false when it could
  // not start an application for it.
  virtual bool OpenWithDesktop(const QUrl& url) = 0;
  virtual void Beep() = 0;
  // The HTML image tag dialog, given the animation's file name without its
  // folder and the size of its screen.
  virtual void ShowHtmlCode(const QString& fileName, int width, int height) = 0;
  // The frame export dialog; it asks for the file name through this
  // interface and writes the files itself.
  virtual void ShowExporter(const ExporterRequest& request) = 0;
  // The optimization wizard over the document, which it only reads: the
  // optimized copy on Finish, a null image when the user cancelled.
  virtual OptimizedAnimation RunOptimizeWizard(const TGIFImage& document) = 0;
  // The transparent colour picker showing frame of the document (-1 for
  // none), starting at index and color; none when the user cancelled.
  virtual std::optional<TransparentPick> PickTransparentColor(TGIFImage& document, int frame, int index,
                                                              TColor color) = 0;
  // The palette dialog showing settings; its answer (useDefaults is "Make
  // this the Default"), none when cancelled.
  virtual std::optional<PaletteSettings> AskPaletteSettings(const PaletteSettings& settings) = 0;
  // The frame-size dialog showing choice; true for OK. The choice holds the
  // controls' state afterwards, also after Cancel.
  virtual bool AskFrameSize(FrameSizeChoice& choice) = 0;
  // The new-animation wizard; none when cancelled.
  virtual std::optional<NewAnimationChoices> RunNewAnimationWizard() = 0;
  // Shows a progress window with this text; it closes when released.
  virtual std::unique_ptr<ProgressWindow> ShowProgressWindow(const QString& text) = 0;
};

} // namespace avuz
