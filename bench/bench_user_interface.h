/*
 * A UserInterface that answers every question without a person, so the editor benchmarks can drive
 * commands headless. Open dialogs return the file field and save dialogs the save field, questions
 * get No or nothing, messages go to stderr, and progress windows do nothing. A helper beside it
 * times one step on the steady clock.
 */
#pragma once

// What the editor benchmarks answer in place of the user.
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "user_interface.h"

namespace avuz::bench {

// Answers the open dialog with one file and everything else with no.
class BenchUserInterface final : public UserInterface {
public:
  // The one path both open dialogs return; the multi-file dialog returns a list holding only it.
  QString file;
  QString AskOpenFileName(const FileDialog&) override { return file; }
  QStringList AskOpenFileNames(const FileDialog&) override { return {file}; }
  // Palette settings come back unchanged, as if the user confirmed them.
  std::optional<PaletteSettings> AskPaletteSettings(const PaletteSettings& settings) override { return settings; }
  bool AskFrameSize(FrameSizeChoice&) override { return false; }
  std::optional<NewAnimationChoices> RunNewAnimationWizard() override { return std::nullopt; }
  QString save;
  QString AskSaveFileName(const FileDialog&) override { return save; }
  // Every yes/no/cancel question is answered No.
  Answer AskYesNoCancel(const QString&, const QString&) override { return Answer::No; }
  void ShowMessage(Icon, const QString&, const QString& text, const QString& = {}) override {
    std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
  }
  void ShowAbout() override {}
  void ShowHtmlCode(const QString&, int, int) override {}
  void ShowExporter(const ExporterRequest&) override {}
  void ShowFlashHtml(int, int, const QString&, bool) override {}
  OptimizedAnimation RunOptimizeWizard(const TGIFImage&) override { return {}; }
  std::optional<TransparentPick> PickTransparentColor(TGIFImage&, int, int, TColor) override { return std::nullopt; }
  bool OpenWithDesktop(const QUrl&) override { return false; }
  void Beep() override {}
  // The progress window never reports cancelling, so long commands always run to their end.
  std::unique_ptr<ProgressWindow> ShowProgressWindow(const QString&) override {
    struct Silent final : ProgressWindow {
      void SetText(const QString&) override {}
      void SetMaximum(int) override {}
      void Step() override {}
      bool Cancelled() override { return false; }
    };
    return std::make_unique<Silent>();
  }
};

// The wall time a step of the window takes, in milliseconds.
inline double MillisecondsOf(const std::function<void()>& step) {
  const auto started = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

} // namespace avuz::bench
