#pragma once

#include <optional>
#include <string>

#include "import/palette_settings.h"

namespace avuz {

// Why a picture file was left out of an import.
enum class PictureFailure {
  Missing,      // no file at the path
  Unrecognised, // an extension no reader serves
  Unreadable,   // a reader could not decode it
};

// What an import asks and tells along the way: the editor answers with its
// dialogs and rows, the command-line tool with its options.
class ImportPrompts {
public:
  virtual ~ImportPrompts() = default;

  // The stored palette settings.
  virtual PaletteSettings StoredPalette() = 0;
  // Asked for a picture of 8 bits or more when the stored settings are not
  // to be used without asking; none skips the picture.
  virtual std::optional<PaletteSettings> AskPalette() = 0;
  // Asked when a picture is larger than the animation (a stored answer may
  // answer without asking): true trims the picture, false grows the
  // animation, none skips the picture.
  virtual std::optional<bool> AskFrameSizeTrim() = 0;

  // Picture index of count starts.
  virtual void PictureStarting(int /*index*/, int /*count*/, const std::string& /*path*/) {}
  virtual void PictureFailed(const std::string& path, PictureFailure failure, const std::string& reason) = 0;
  // A frame from the file now stands at index (later frames moved up one).
  virtual void FrameAdded(int /*index*/, const std::string& /*path*/) {}
  // The animation was replaced by the file's own frames.
  virtual void AnimationReplaced(const std::string& /*path*/) {}
};

} // namespace avuz
