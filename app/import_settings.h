#pragma once

#include <optional>

#include "import/palette_settings.h"

namespace avuz {

class UserInterface;

// The palette settings in the settings store, with the read defaults for
// what is missing or not a number.
PaletteSettings ReadPaletteSettings();
void WritePaletteSettings(const PaletteSettings& settings);

// The palette dialog starting from the stored settings; its answer is
// stored on OK (also when an import asked) and returned, none on Cancel.
std::optional<PaletteSettings> AskPaletteDefaults(UserInterface& ui);

struct FrameSizeAction {
  bool ok = false;
  bool trim = false;
};

// The frame-size answer: the stored one without asking when it is the
// default and alwaysAsk is clear, otherwise the dialog's. What the dialog
// showed is stored ("ClipFrame" 0 after Cancel), except that Cancel with
// alwaysAsk (the Tools command) stores nothing.
FrameSizeAction AskFrameSizeAction(UserInterface& ui, bool alwaysAsk);

} // namespace avuz
