#pragma once

#include <cstdint>

namespace avuz {

// A colour value: red in the low byte, then green, then blue; the top byte 0.
using TColor = std::uint32_t;

constexpr TColor RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return TColor(red) | (TColor(green) << 8) | (TColor(blue) << 16);
}
constexpr std::uint8_t GetRValue(TColor color) { return std::uint8_t(color); }
constexpr std::uint8_t GetGValue(TColor color) { return std::uint8_t(color >> 8); }
constexpr std::uint8_t GetBValue(TColor color) { return std::uint8_t(color >> 16); }
constexpr TColor ColorToRGB(TColor color) { return color & 0xFFFFFF; }

} // namespace avuz
