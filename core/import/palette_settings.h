#pragma once

namespace avuz {

class TGIFImage;

// How pictures of many colours become frames; stored by the editor, given
// as options by the command-line tool.
struct PaletteSettings {
  // 0 self-adapting global palette, 1 216-colour web palette, 2 a local
  // palette per frame.
  int paletteType = 2;
  // 8, 16, 32, 64, 128 or 256.
  int maxColorCount = 256;
  // 0 nearest colour, 1 Floyd-Steinberg.
  int ditherMethod = 0;
  // Shown and stored only; the conversion does not use it.
  int maxImportCount = 256;
  // Convert without asking.
  bool useDefaults = false;
};

inline constexpr int kColorCounts[] = {256, 128, 64, 32, 16, 8};

// Sets the animation's palette method, bits and dither style from the
// settings (values out of range leave the respective setting alone) and
// answers whether its colour tables are to be merged after each new frame.
bool ApplyPaletteSettings(TGIFImage& animation, int paletteType, int ditherMethod, int maxColorCount);

} // namespace avuz
