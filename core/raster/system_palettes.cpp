/*
 * Builds the three fixed palettes once each, on first use, as function-local statics. The halftone
 * and sixteen-colour palettes are both cut from the stock default one, which their builders read
 * through StockDefaultPalette.
 */
#include "raster/system_palettes.h"

namespace avuz {

namespace {

Palette BuildStockDefault() {
  // Documented values of the stock default palette (the 20 reserved colours).
  static constexpr std::uint8_t kColors[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  Palette palette;
  for (const auto& c : kColors)
    palette.push_back({c[0], c[1], c[2], 0});
  return palette;
}

Palette BuildHalftone() {
  const Palette& stock = StockDefaultPalette();
  // Stock entries 0 to 9 come first, then 216 cube colours at levels 0, 51, ... 255, then 20
  // greys, then stock entries 10 to 19: 256 in all.
  Palette palette(stock.begin(), stock.begin() + 10);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        palette.push_back({std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51), 0});
  // Greys between the cube's levels, so grey pictures keep some shading.
  for (int i = 1; i <= 20; ++i) {
    // Rounds i * 255 / 21 to the nearest whole number: i = 1 gives 12 and i = 20 gives 243, so no
    // grey repeats black or white.
    const auto level = std::uint8_t((i * 255 + 10) / 21);
    palette.push_back({level, level, level, 0});
  }
  palette.insert(palette.end(), stock.begin() + 10, stock.end());
  return palette;
}

Palette BuildSixteen() {
  const Palette& stock = StockDefaultPalette();
  // Stock entries 0 to 7, the grey at 12 and entries 13 to 19 make 16; entries 8 to 11 are left
  // out.
  Palette palette(stock.begin(), stock.begin() + 8);
  palette.push_back(stock[12]);
  palette.insert(palette.end(), stock.begin() + 13, stock.end());
  return palette;
}

} // namespace

const Palette& StockDefaultPalette() {
  static const Palette palette = BuildStockDefault();
  return palette;
}

const Palette& HalftonePalette() {
  static const Palette palette = BuildHalftone();
  return palette;
}

const Palette& SixteenColorPalette() {
  static const Palette palette = BuildSixteen();
  return palette;
}

} // namespace avuz
