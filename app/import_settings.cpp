/*
 * Reads and writes the palette settings and the frame-size choice in the settings store. Their
 * dialogs run through UserInterface, and what the user accepts becomes the stored default.
 */
#include "import_settings.h"

#include "settings_store.h"
#include "user_interface.h"

namespace avuz {

PaletteSettings ReadPaletteSettings() {
  // A default-constructed PaletteSettings supplies the fallback for each value.
  const PaletteSettings defaults;
  PaletteSettings settings;
  settings.paletteType = ReadSettingNumber(kPaletteTypeValue, defaults.paletteType);
  settings.maxColorCount = ReadSettingNumber(kMaxColorCountValue, defaults.maxColorCount);
  settings.ditherMethod = ReadSettingNumber(kDitherMethodValue, defaults.ditherMethod);
  settings.maxImportCount = ReadSettingNumber(kMaxImportCountValue, defaults.maxImportCount);
  settings.useDefaults = ReadSettingFlag(kPaletteDefaultsValue, defaults.useDefaults);
  return settings;
}

void WritePaletteSettings(const PaletteSettings& settings) {
  WriteSettingNumber(kPaletteTypeValue, settings.paletteType);
  WriteSettingNumber(kMaxColorCountValue, settings.maxColorCount);
  WriteSettingNumber(kDitherMethodValue, settings.ditherMethod);
  WriteSettingNumber(kMaxImportCountValue, settings.maxImportCount);
  WriteSettingFlag(kPaletteDefaultsValue, settings.useDefaults);
}

std::optional<PaletteSettings> AskPaletteDefaults(UserInterface& ui) {
  const std::optional<PaletteSettings> answer = ui.AskPaletteSettings(ReadPaletteSettings());
  if (answer)
    WritePaletteSettings(*answer);
  return answer;
}

FrameSizeAction AskFrameSizeAction(UserInterface& ui, bool alwaysAsk) {
  const bool clipDefault = ReadSettingFlag(kClipDefaultValue, false);
  const bool clipFrame = ReadSettingFlag(kClipFrameValue, false);
  // A stored default answer skips the dialog unless alwaysAsk is set, and is returned as accepted
  // with the stored trim choice.
  if (clipDefault && !alwaysAsk)
    return {true, clipFrame};
  // The dialog opens showing the stored trim choice and default box.
  UserInterface::FrameSizeChoice choice{clipFrame, clipDefault};
  FrameSizeAction action;
  action.ok = ui.AskFrameSize(choice);
  // Trim counts only when the dialog was accepted, so a Cancel that is stored writes trim as
  // false.
  action.trim = action.ok && choice.trim;
  // Cancel in the Tools command is no answer: the stored one stays. Asked
  // about a picture, Cancel skips it and still stores the default box.
  if (alwaysAsk && !action.ok)
    return action;
  WriteSettingFlag(kClipDefaultValue, choice.makeDefault);
  WriteSettingFlag(kClipFrameValue, action.trim);
  return action;
}

} // namespace avuz
