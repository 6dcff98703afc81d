#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "user_interface.h"

namespace avuz::test {

// Answers every modal question from a script and records what was shown.
// An unscripted question fails the test.
class ScriptedUserInterface final : public UserInterface {
public:
  struct Message {
    Icon icon;
    QString caption;
    QString text;
    QString detail;
  };

  std::deque<QString> openAnswers;
  // For dialogs that take several files.
  std::deque<QStringList> openNamesAnswers;
  std::deque<std::optional<PaletteSettings>> paletteAnswers;
  struct FrameSizeAnswer {
    bool ok;
    FrameSizeChoice choice;
  };
  std::deque<FrameSizeAnswer> frameSizeAnswers;
  // Unscripted, the wizard is cancelled: New then leaves the empty document.
  std::deque<std::optional<NewAnimationChoices>> wizardAnswers;
  // Plays the user's part in the wizard instead (e.g. on a real form).
  std::function<std::optional<NewAnimationChoices>()> onWizard;
  std::deque<QString> saveAnswers;
  std::deque<Answer> questionAnswers;
  // What the desktop's opener answers.
  bool desktopOpens = true;

  std::vector<FileDialog> openDialogs;
  // What the palette and frame-size dialogs showed; wizards run.
  std::vector<PaletteSettings> paletteDialogs;
  std::vector<FrameSizeChoice> frameSizeDialogs;
  int wizards = 0;
  std::vector<FileDialog> saveDialogs;
  std::vector<Message> questions;
  std::vector<Message> messages;
  std::vector<QUrl> opened;
  int aboutBoxes = 0;
  struct FlashHtml {
    int width;
    int height;
    QString movieFileName;
    bool loop;
  };
  std::vector<FlashHtml> flashHtmls;
  int beeps = 0;
  struct HtmlCodeRequest {
    QString fileName;
    int width;
    int height;
  };
  std::vector<HtmlCodeRequest> htmlCodeDialogs;
  std::vector<ExporterRequest> exporterDialogs;
  // Plays the user's part in the export dialog (e.g. on a real form).
  std::function<void(const ExporterRequest&)> onExporter;
  // Play the user's part in the optimization wizard and the colour picker
  // (e.g. on a real form); without them the wizard is cancelled and the
  // picker answers the next of pickAnswers.
  int optimizeWizards = 0;
  std::function<OptimizedAnimation(const TGIFImage&)> onOptimizeWizard;
  struct PickRequest {
    int frame;
    int index;
    TColor color;
  };
  std::vector<PickRequest> pickRequests;
  std::deque<std::optional<TransparentPick>> pickAnswers;
  std::function<std::optional<TransparentPick>(TGIFImage&, const PickRequest&)> onPickTransparentColor;
  // Every text shown in progress windows, in order, and how many windows
  // were shown and are open now.
  QStringList progressTexts;
  int progressWindows = 0;
  int openProgressWindows = 0;
  // Cancel is pressed once a progress text starting with this was shown.
  QString cancelProgressAt;

  QString AskOpenFileName(const FileDialog& dialog) override;
  QStringList AskOpenFileNames(const FileDialog& dialog) override;
  QString AskSaveFileName(const FileDialog& dialog) override;
  Answer AskYesNoCancel(const QString& caption, const QString& text) override;
  void ShowMessage(Icon icon, const QString& caption, const QString& text, const QString& detail = {}) override;
  void ShowAbout() override;
  void ShowFlashHtml(int width, int height, const QString& movieFileName, bool loop) override;
  bool OpenWithDesktop(const QUrl& url) override;
  void Beep() override;
  void ShowHtmlCode(const QString& fileName, int width, int height) override;
  void ShowExporter(const ExporterRequest& request) override;
  OptimizedAnimation RunOptimizeWizard(const TGIFImage& document) override;
  std::optional<TransparentPick> PickTransparentColor(TGIFImage& document, int frame, int index,
                                                      TColor color) override;
  std::optional<PaletteSettings> AskPaletteSettings(const PaletteSettings& settings) override;
  bool AskFrameSize(FrameSizeChoice& choice) override;
  std::optional<NewAnimationChoices> RunNewAnimationWizard() override;
  std::unique_ptr<ProgressWindow> ShowProgressWindow(const QString& text) override;

  // The texts of the messages shown so far, in order.
  QStringList MessageTexts() const;
};

} // namespace avuz::test
