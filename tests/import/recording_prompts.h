/*
 * Scripts the prompts an import uses. Palette and trim questions take answers from the front of
 * their queues and count each question asked. An empty palette queue falls back to the stored
 * settings, and an empty trim queue falls back to false. A queued nullopt is returned as is, and
 * the import tests treat it as a cancel. Failures and notifications are appended to vectors for
 * tests to inspect.
 */
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "import/import_prompts.h"

namespace avuz::test {

// Answers an import's questions from lists and records what it was told.
class RecordingPrompts final : public ImportPrompts {
public:
  PaletteSettings stored;
  std::deque<std::optional<PaletteSettings>> paletteAnswers;
  std::deque<std::optional<bool>> trimAnswers;
  int paletteQuestions = 0;
  int sizeQuestions = 0;
  struct Failure {
    std::string path;
    PictureFailure kind;
    std::string reason;
  };
  std::vector<Failure> failures;
  // "added 1 a.png", "replaced walk.gif"
  std::vector<std::string> events;

  PaletteSettings StoredPalette() override { return stored; }
  std::optional<PaletteSettings> AskPalette() override {
    ++paletteQuestions;
    if (paletteAnswers.empty())
      return stored;
    auto answer = paletteAnswers.front();
    paletteAnswers.pop_front();
    return answer;
  }
  std::optional<bool> AskFrameSizeTrim() override {
    ++sizeQuestions;
    if (trimAnswers.empty())
      return false;
    auto answer = trimAnswers.front();
    trimAnswers.pop_front();
    return answer;
  }
  void PictureFailed(const std::string& path, PictureFailure kind, const std::string& reason) override {
    failures.push_back({path, kind, reason});
  }
  void FrameAdded(int index, const std::string& path) override;
  void AnimationReplaced(const std::string& path) override;
};

} // namespace avuz::test
