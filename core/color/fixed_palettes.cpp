/*
 * Builds the fixed palettes that colour reduction can choose from. The cube, the grey ramp and the
 * small grey sets are generated or written out here, while the halftone and 20-colour palettes
 * come straight from the system palettes.
 */
#include "color/fixed_palettes.h"

#include "raster/system_palettes.h"

namespace avuz {

Palette MakeNetscapePalette() {
  Palette palette;
  palette.reserve(216);
  // Level 5 gives 5 * 51 = 255, which is full intensity. Unlike the other generated palettes, the
  // fourth field stays 0 here.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        palette.push_back({std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51), 0});
  return palette;
}

Palette MakeGrayPalette() {
  Palette palette;
  palette.reserve(256);
  for (int i = 0; i < 256; ++i)
    palette.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), kPaletteNoCollapse});
  return palette;
}

Palette MakeMonochromePalette() {
  return {{0, 0, 0, kPaletteNoCollapse}, {255, 255, 255, kPaletteNoCollapse}};
}

Palette MakeWindowsGrayPalette() {
  return {{0, 0, 0, kPaletteNoCollapse},
          {128, 128, 128, kPaletteNoCollapse},
          {192, 192, 192, kPaletteNoCollapse},
          {255, 255, 255, kPaletteNoCollapse}};
}

Palette MakeHalftonePalette() { return HalftonePalette(); }

Palette MakeWindows20Palette() { return StockDefaultPalette(); }

} // namespace avuz
