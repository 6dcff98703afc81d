#pragma once

#include <QString>

#include "common/color_value.h"

namespace avuz {

class TGIFImage;
class UserInterface;

// Reads a GIF file into the animation. A file that cannot be read answers
// false with the reader's message in reason (a damaged GIF also beeps).
bool LoadAnimationFile(UserInterface& ui, TGIFImage& animation, const QString& path, QString& reason);

// Tidies the animation (for playback unless finalSave) and writes it; a
// failure is reported in a warning box and answers false. Without
// allowNewFile only an existing file is replaced. The file on disk is
// replaced only by a complete write.
bool SaveAnimationFile(UserInterface& ui, TGIFImage& animation, const QString& path, bool finalSave,
                       bool allowNewFile, TColor background);

} // namespace avuz
