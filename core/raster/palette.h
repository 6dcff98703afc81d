#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/color_value.h"

namespace avuz {

// One colour of a palette or colour table. Flags are kept for palettes that
// carry them (the no-collapse flag of the fixed grey palettes); colour
// matching ignores them.
struct PaletteEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t flags = 0;

  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// A palette is a plain list of colours; an empty list is "no palette".
using Palette = std::vector<PaletteEntry>;

constexpr std::uint8_t kPaletteNoCollapse = 4;

constexpr TColor EntryColor(const PaletteEntry& entry) { return RGB(entry.red, entry.green, entry.blue); }

constexpr PaletteEntry MakeEntry(TColor color, std::uint8_t flags = 0) {
  return {GetRValue(color), GetGValue(color), GetBValue(color), flags};
}

// The entry nearest the colour by squared distance, lowest index on ties;
// 0 for an empty palette.
inline int NearestEntry(std::span<const PaletteEntry> palette, TColor color) {
  int best = 0;
  long bestDistance = -1;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const long dr = long(palette[i].red) - GetRValue(color);
    const long dg = long(palette[i].green) - GetGValue(color);
    const long db = long(palette[i].blue) - GetBValue(color);
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = int(i);
      bestDistance = distance;
      if (distance == 0)
        break;
    }
  }
  return best;
}

} // namespace avuz
