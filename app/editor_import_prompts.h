#pragma once

#include <QString>
#include <functional>

#include "import/import_prompts.h"

namespace avuz {

class UserInterface;

// The open dialog's filter for pictures to import: the classic choices
// first, then every other kind the import reads.
QString PictureFileFilter();

// An import's questions answered by the settings store and the dialogs, its
// failures shown in message boxes.
class EditorImportPrompts final : public ImportPrompts {
public:
  explicit EditorImportPrompts(UserInterface& ui) : ui_(ui) {}

  std::function<void(int index, int count, const std::string& path)> onPictureStarting;
  std::function<void(int index, const std::string& path)> onFrameAdded;
  std::function<void(const std::string& path)> onAnimationReplaced;

  PaletteSettings StoredPalette() override;
  std::optional<PaletteSettings> AskPalette() override;
  std::optional<bool> AskFrameSizeTrim() override;
  void PictureStarting(int index, int count, const std::string& path) override;
  void PictureFailed(const std::string& path, PictureFailure failure, const std::string& reason) override;
  void FrameAdded(int index, const std::string& path) override;
  void AnimationReplaced(const std::string& path) override;

private:
  UserInterface& ui_;
};

} // namespace avuz
