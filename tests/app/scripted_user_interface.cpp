/*
 * Stands in for the real dialogs during tests. Each Ask, Run or Pick call records its request in a
 * public list, then answers from the front of the matching queue and removes that answer. When a
 * queue is empty the test is failed with ADD_FAILURE and a cancel-like value is returned; the
 * new-animation wizard is the one exception and just returns nothing. A hook such as onWizard or
 * onPickTransparentColor, when set, answers instead of the queue, and the Show calls only record
 * or count. Progress windows keep open and total counts in this object and can be made to report
 * cancellation by their text.
 */
#include "scripted_user_interface.h"

#include <gtest/gtest.h>

#include "gif/gif_image.h"

namespace avuz::test {

QString ScriptedUserInterface::AskOpenFileName(const FileDialog& dialog) {
  openDialogs.push_back(dialog);
  if (openAnswers.empty()) {
    ADD_FAILURE() << "unscripted open dialog";
    return {};
  }
  QString answer = openAnswers.front();
  openAnswers.pop_front();
  return answer;
}

QStringList ScriptedUserInterface::AskOpenFileNames(const FileDialog& dialog) {
  openDialogs.push_back(dialog);
  if (openNamesAnswers.empty()) {
    ADD_FAILURE() << "unscripted open dialog for several files";
    return {};
  }
  QStringList answer = openNamesAnswers.front();
  openNamesAnswers.pop_front();
  return answer;
}

std::optional<PaletteSettings> ScriptedUserInterface::AskPaletteSettings(const PaletteSettings& settings) {
  paletteDialogs.push_back(settings);
  if (paletteAnswers.empty()) {
    ADD_FAILURE() << "unscripted palette dialog";
    return std::nullopt;
  }
  auto answer = paletteAnswers.front();
  paletteAnswers.pop_front();
  return answer;
}

// The scripted choice is written back into the caller's choice before ok is returned, so a refused
// dialog can still change it.
bool ScriptedUserInterface::AskFrameSize(FrameSizeChoice& choice) {
  frameSizeDialogs.push_back(choice);
  if (frameSizeAnswers.empty()) {
    ADD_FAILURE() << "unscripted frame-size dialog";
    return false;
  }
  const FrameSizeAnswer answer = frameSizeAnswers.front();
  frameSizeAnswers.pop_front();
  choice = answer.choice;
  return answer.ok;
}

// The count goes up before any answer; an empty queue means a cancelled wizard, not a test
// failure.
std::optional<UserInterface::NewAnimationChoices> ScriptedUserInterface::RunNewAnimationWizard() {
  ++wizards;
  if (onWizard)
    return onWizard();
  if (wizardAnswers.empty())
    return std::nullopt;
  std::optional<NewAnimationChoices> answer;
  // Swapping moves the queued answer out before its slot is popped.
  answer.swap(wizardAnswers.front());
  wizardAnswers.pop_front();
  return answer;
}

QString ScriptedUserInterface::AskSaveFileName(const FileDialog& dialog) {
  saveDialogs.push_back(dialog);
  if (saveAnswers.empty()) {
    ADD_FAILURE() << "unscripted save dialog";
    return {};
  }
  QString answer = saveAnswers.front();
  saveAnswers.pop_front();
  return answer;
}

UserInterface::Answer ScriptedUserInterface::AskYesNoCancel(const QString& caption, const QString& text) {
  // A question is recorded among questions with the Information icon and no detail.
  questions.push_back({Icon::Information, caption, text, {}});
  if (questionAnswers.empty()) {
    ADD_FAILURE() << "unscripted question: " << text.toStdString();
    return Answer::Cancel;
  }
  Answer answer = questionAnswers.front();
  questionAnswers.pop_front();
  return answer;
}

void ScriptedUserInterface::ShowMessage(Icon icon, const QString& caption, const QString& text,
                                        const QString& detail) {
  messages.push_back({icon, caption, text, detail});
}

void ScriptedUserInterface::ShowAbout() { ++aboutBoxes; }

void ScriptedUserInterface::ShowFlashHtml(int width, int height, const QString& movieFileName, bool loop) {
  flashHtmls.push_back({width, height, movieFileName, loop});
}

bool ScriptedUserInterface::OpenWithDesktop(const QUrl& url) {
  opened.push_back(url);
  // Returns desktopOpens, so a test decides whether the desktop appears to succeed.
  return desktopOpens;
}

void ScriptedUserInterface::Beep() { ++beeps; }

void ScriptedUserInterface::ShowHtmlCode(const QString& fileName, int width, int height) {
  htmlCodeDialogs.push_back({fileName, width, height});
}

void ScriptedUserInterface::ShowExporter(const ExporterRequest& request) {
  exporterDialogs.push_back(request);
  if (onExporter)
    onExporter(request);
}

UserInterface::OptimizedAnimation ScriptedUserInterface::RunOptimizeWizard(const TGIFImage& document) {
  ++optimizeWizards;
  // Without a hook, the result is an empty OptimizedAnimation.
  return onOptimizeWizard ? onOptimizeWizard(document) : OptimizedAnimation{};
}

std::optional<UserInterface::TransparentPick> ScriptedUserInterface::PickTransparentColor(TGIFImage& document,
                                                                                          int frame, int index,
                                                                                          TColor color) {
  pickRequests.push_back({frame, index, color});
  if (onPickTransparentColor)
    return onPickTransparentColor(document, pickRequests.back());
  if (pickAnswers.empty()) {
    ADD_FAILURE() << "unscripted colour pick";
    return std::nullopt;
  }
  std::optional<TransparentPick> answer = pickAnswers.front();
  pickAnswers.pop_front();
  return answer;
}

namespace {

// Counts every window made and those still open; the destructor lowers the open count, so a test
// can check that each window was closed.
class ScriptedProgressWindow final : public UserInterface::ProgressWindow {
public:
  ScriptedProgressWindow(ScriptedUserInterface& ui, const QString& text) : ui_(ui) {
    ++ui_.progressWindows;
    ++ui_.openProgressWindows;
    // The first text goes through SetText, so it is recorded and can already trigger cancellation.
    SetText(text);
  }
  ~ScriptedProgressWindow() override { --ui_.openProgressWindows; }
  void SetText(const QString& text) override {
    ui_.progressTexts.append(text);
    // Cancels once any text starts with cancelProgressAt; an empty cancelProgressAt never cancels,
    // and once set the flag stays set.
    if (!ui_.cancelProgressAt.isEmpty() && text.startsWith(ui_.cancelProgressAt))
      cancelled_ = true;
  }
  void SetMaximum(int) override {}
  void Step() override {}
  bool Cancelled() override { return cancelled_; }

private:
  ScriptedUserInterface& ui_;
  bool cancelled_ = false;
};

} // namespace

std::unique_ptr<UserInterface::ProgressWindow> ScriptedUserInterface::ShowProgressWindow(const QString& text) {
  return std::make_unique<ScriptedProgressWindow>(*this, text);
}

// Collects only the main text of each recorded message, in order, for failure output.
QStringList ScriptedUserInterface::MessageTexts() const {
  QStringList texts;
  for (const Message& message : messages)
    texts.append(message.text);
  return texts;
}

} // namespace avuz::test
