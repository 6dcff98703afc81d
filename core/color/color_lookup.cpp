/*
 * Implements the palette matchers. One is a cached nearest-colour search over any palette. The
 * others are arithmetic matchers for the 6x6x6 cube, the grey ramp and black-and-white. Each
 * returns an index and writes out the colour at that index.
 */
#include "color/color_lookup.h"

#include <cstdlib>

namespace avuz {

namespace {

// Only the first 256 entries are used, because indices are returned as uint8_t.
int UsableEntries(const Palette& palette) { return palette.size() > 256 ? 256 : int(palette.size()); }

} // namespace

TFastColorLookup::TFastColorLookup(const Palette& palette)
    : TColorLookup(UsableEntries(palette)), entries_(palette.begin(), palette.begin() + UsableEntries(palette)) {
  // -1 marks a cell that has no answer yet.
  inverse_.fill(-1);
  for (int i = 0; i < ColorCount; ++i) {
    const PaletteEntry& entry = entries_[std::size_t(i)];
    std::int16_t& cell = inverse_[std::size_t(CellKey(entry.red, entry.green, entry.blue))];
    // When two entries fall in one cell, the lower index keeps it.
    if (cell == -1)
      cell = std::int16_t(i);
  }
}

std::uint8_t TFastColorLookup::MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                          std::uint8_t& outRed, std::uint8_t& outGreen, std::uint8_t& outBlue) {
  // With an empty palette the answer is black at index 0.
  if (ColorCount == 0) {
    outRed = outGreen = outBlue = 0;
    return 0;
  }
  std::int16_t& cell = inverse_[std::size_t(CellKey(red, green, blue))];
  if (cell == -1) {
    int best = 0;
    // The start value is larger than any city-block distance, which is at most 3 * 255 = 765.
    // Because the comparison is strict, ties keep the lower index.
    int bestDistance = 0x30000;
    for (int i = 0; i < ColorCount; ++i) {
      const PaletteEntry& entry = entries_[std::size_t(i)];
      const int distance = std::abs(entry.red - red) + std::abs(entry.green - green) + std::abs(entry.blue - blue);
      if (distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
    // The answer is cached under the cell of the queried colour. For example, (8,0,0) and (15,0,0)
    // share cell key 1, so the second reuses the first one's answer without a search.
    cell = std::int16_t(best);
  }
  const PaletteEntry& chosen = entries_[std::size_t(cell)];
  outRed = chosen.red;
  outGreen = chosen.green;
  outBlue = chosen.blue;
  return std::uint8_t(cell);
}

std::uint8_t TNetscapeColorLookup::MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                              std::uint8_t& outRed, std::uint8_t& outGreen, std::uint8_t& outBlue) {
  // Each channel maps to a level from 0 to 5. For example, 100 gives 103 / 51 = 2 and the output
  // 102, and 255 gives level 5 and the output 255.
  const int r = (red + 3) / 51;
  const int g = (green + 3) / 51;
  const int b = (blue + 3) / 51;
  outRed = std::uint8_t(r * 51);
  outGreen = std::uint8_t(g * 51);
  outBlue = std::uint8_t(b * 51);
  // The index r * 36 + g * 6 + b runs from 0 to 215.
  return std::uint8_t(r * 36 + g * 6 + b);
}

std::uint8_t TGrayScaleLookup::MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                          std::uint8_t& outRed, std::uint8_t& outGreen, std::uint8_t& outBlue) {
  // The weights add up to 256, so the shift keeps the result in 0..255. White gives 255, and the
  // index equals the grey level.
  const auto level = std::uint8_t((77 * red + 150 * green + 29 * blue) >> 8);
  outRed = outGreen = outBlue = level;
  return level;
}

std::uint8_t TMonochromeLookup::MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                           std::uint8_t& outRed, std::uint8_t& outGreen, std::uint8_t& outBlue) {
  const int brightness = 77 * red + 150 * green + 29 * blue;
  // The threshold is 127 * 256. Grey 128 gives 32768 and becomes white, while grey 127 gives
  // exactly 32512 and stays black.
  const bool white = brightness > 32512;
  outRed = outGreen = outBlue = white ? 255 : 0;
  return white ? 1 : 0;
}

} // namespace avuz
