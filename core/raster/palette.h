#pragma once

#include <cstdint>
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

} // namespace avuz
