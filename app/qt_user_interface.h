/*
 * Declares the desktop implementation of UserInterface, whose overrides show the real dialogs,
 * message boxes and wizards over the owner widget and hand back the user's answers in the
 * interface's own types.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "user_interface.h"

namespace avuz {

// The real dialogs and message boxes, owned by the main window.
class QtUserInterface final : public UserInterface {
public:
  explicit QtUserInterface(QWidget* owner = nullptr) : owner_(owner) {}
  // Lets the owner be set or replaced after construction, for a window that exists only after this
  // object does.
  void SetOwner(QWidget* owner) { owner_ = owner; }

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

private:
  // QPointer turns null once the owning widget is destroyed, so a deleted owner reads as no owner
  // instead of a dangling pointer.
  QPointer<QWidget> owner_;
};

} // namespace avuz
