/*
 * Implements UserInterface with Qt widgets: file dialogs, message boxes and the program's dialog
 * forms, each run modally over owner_. Each form's results are turned into the interface's return
 * values, and empty captions fall back to the application title. The progress window disables the
 * owner while it lives and re-enables it when destroyed.
 */
#include "qt_user_interface.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>

#include "dialogs/about_form.h"
#include "dialogs/exporter_form.h"
#include "dialogs/frame_size_form.h"
#include "dialogs/new_gif_wizard_form.h"
#include "dialogs/palette_prompt_form.h"
#include "dialogs/gif_html_code_form.h"
#include "dialogs/gif_optimize_form.h"
#include "dialogs/palette_form.h"
#include "dialogs/progress_form.h"
#include "dialogs/swf_html_form.h"
#include "gif/gif_image.h"
#include "product_info.h"

namespace avuz {

namespace {

QString CaptionOrTitle(const QString& caption) { return caption.isEmpty() ? ApplicationTitle() : caption; }

QStringList RunFileDialog(QWidget* owner, const UserInterface::FileDialog& options, QFileDialog::AcceptMode mode,
                          bool several = false) {
  QFileDialog dialog(owner, options.title, options.folder, options.filter);
  dialog.setAcceptMode(mode);
  // Saving accepts any name; opening needs existing files, and several only when asked.
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                     : several                       ? QFileDialog::ExistingFiles
                                                     : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::ReadOnly, false);
  if (!options.defaultSuffix.isEmpty())
    dialog.setDefaultSuffix(options.defaultSuffix);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
  if (!options.fileName.isEmpty())
    dialog.selectFile(options.fileName);
  // A cancelled dialog answers an empty list, which the single-file callers turn into an empty
  // string.
  if (dialog.exec() != QDialog::Accepted)
    return {};
  return dialog.selectedFiles();
}

} // namespace

QString QtUserInterface::AskOpenFileName(const FileDialog& dialog) {
  const QStringList chosen = RunFileDialog(owner_, dialog, QFileDialog::AcceptOpen);
  return chosen.isEmpty() ? QString() : chosen.constFirst();
}

QStringList QtUserInterface::AskOpenFileNames(const FileDialog& dialog) {
  return RunFileDialog(owner_, dialog, QFileDialog::AcceptOpen, true);
}

QString QtUserInterface::AskSaveFileName(const FileDialog& dialog) {
  const QStringList chosen = RunFileDialog(owner_, dialog, QFileDialog::AcceptSave);
  return chosen.isEmpty() ? QString() : chosen.constFirst();
}

UserInterface::Answer QtUserInterface::AskYesNoCancel(const QString& caption, const QString& text) {
  switch (QMessageBox::question(owner_, CaptionOrTitle(caption), text,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
  case QMessageBox::Yes: return Answer::Yes;
  case QMessageBox::No: return Answer::No;
  default: return Answer::Cancel;
  }
}

void QtUserInterface::ShowMessage(Icon icon, const QString& caption, const QString& text, const QString& detail) {
  // Any icon other than Information and Warning shows as Critical.
  const QMessageBox::Icon shown = icon == Icon::Information ? QMessageBox::Information
                                  : icon == Icon::Warning   ? QMessageBox::Warning
                                                            : QMessageBox::Critical;
  QMessageBox box(shown, CaptionOrTitle(caption), text, QMessageBox::Ok, owner_);
  // The detail appears as the box's informative text, below the main text.
  if (!detail.isEmpty())
    box.setInformativeText(detail);
  box.exec();
}

void QtUserInterface::ShowAbout() {
  TfrmAboutRedAvuzidar about(owner_);
  about.exec();
}

void QtUserInterface::ShowFlashHtml(int width, int height, const QString& movieFileName, bool loop) {
  avuz::ShowFlashHtml(owner_, width, height, movieFileName, loop);
}

bool QtUserInterface::OpenWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

void QtUserInterface::Beep() { QApplication::beep(); }

void QtUserInterface::ShowHtmlCode(const QString& fileName, int width, int height) {
  TfrmGifHTMLCode form(*this, fileName, width, height, owner_);
  form.exec();
}

void QtUserInterface::ShowExporter(const ExporterRequest& request) {
  TfrmExporter form(*this, request, owner_);
  form.exec();
}

UserInterface::OptimizedAnimation QtUserInterface::RunOptimizeWizard(const TGIFImage& document) {
  TfrmGifOptimize form(*this, document, owner_);
  // A rejected wizard answers a default-constructed result.
  if (form.exec() != QDialog::Accepted)
    return {};
  return {form.TakeOptimizedCopy(), form.SourceFrames()};
}

std::optional<UserInterface::TransparentPick> QtUserInterface::PickTransparentColor(TGIFImage& document, int frame,
                                                                                    int index, TColor color) {
  // The palette form starts at the given frame, index and colour; Cancel answers no pick.
  TfrmPalette form(document, frame, index, color, owner_);
  if (form.exec() != QDialog::Accepted)
    return std::nullopt;
  return TransparentPick{form.SelectedIndex(), form.SelectedColor()};
}

std::optional<PaletteSettings> QtUserInterface::AskPaletteSettings(const PaletteSettings& settings) {
  TfrmPalettePrompt form(owner_);
  form.ShowSettings(settings);
  if (form.exec() != QDialog::Accepted)
    return std::nullopt;
  return form.Results();
}

bool QtUserInterface::AskFrameSize(FrameSizeChoice& choice) {
  TfrmFrameSize form(owner_);
  // The trim option is checked only when asked; otherwise the form's own initial choice stays.
  if (choice.trim)
    form.optTrim->setChecked(true);
  form.chkDefault->setChecked(choice.makeDefault);
  // The choice is read back even after Cancel, so the caller sees what the dialog showed and can
  // store the default box.
  const bool ok = form.exec() == QDialog::Accepted;
  choice.trim = form.optTrim->isChecked();
  choice.makeDefault = form.chkDefault->isChecked();
  return ok;
}

std::optional<UserInterface::NewAnimationChoices> QtUserInterface::RunNewAnimationWizard() {
  TfrmNewGifWizard wizard(*this, owner_);
  if (wizard.exec() != QDialog::Accepted)
    return std::nullopt;
  return wizard.Choices();
}

namespace {

// Shows progress in a TfrmProgress over the owner for as long as the object lives, while the
// operation calls Step and polls Cancelled.
class QtProgressWindow final : public UserInterface::ProgressWindow {
public:
  // The window is the owner's, so that it stays above it.
  QtProgressWindow(const QString& text, QWidget* owner) : owner_(owner), form_(owner) {
    form_.ProgressBar().setMinimum(0);
    form_.ProgressBar().setValue(0);
    form_.SetStepText(text);
    // The operation owns the screen until it ends; only Cancel stays live.
    if (owner_)
      owner_->setEnabled(false);
    form_.setEnabled(true);
    form_.show();
    form_.activateWindow();
    // Painted at once, since the operation may keep the event loop busy until it next polls
    // Cancelled.
    form_.repaint();
  }
  ~QtProgressWindow() override {
    if (owner_)
      owner_->setEnabled(true);
  }
  void SetText(const QString& text) override {
    form_.SetStepText(text);
    // Repainted directly for the same reason: the label must show the new text before the loop
    // runs again.
    form_.FileNameLabel().repaint();
  }
  void SetMaximum(int maximum) override {
    // Each new maximum restarts the bar at 0.
    form_.ProgressBar().setRange(0, maximum);
    form_.ProgressBar().setValue(0);
  }
  void Step() override { form_.ProgressBar().setValue(form_.ProgressBar().value() + 1); }
  bool Cancelled() override {
    // Pending events, among them clicks on Cancel and repaints, are processed on each poll.
    QCoreApplication::processEvents();
    return form_.Cancelled();
  }

private:
  // A QPointer, so an owner destroyed in the meantime is not re-enabled in the destructor.
  QPointer<QWidget> owner_;
  TfrmProgress form_;
};

} // namespace

std::unique_ptr<UserInterface::ProgressWindow> QtUserInterface::ShowProgressWindow(const QString& text) {
  // The caller owns the window; destroying it removes the progress form and re-enables the owner.
  return std::make_unique<QtProgressWindow>(text, owner_);
}

} // namespace avuz
