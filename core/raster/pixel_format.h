#pragma once

#include <cstdint>

namespace avuz {

// Layout of a bitmap's pixels. Indexed formats look colours up in the colour
// table; 15 bits is x1r5g5b5, 16 bits r5g6b5, 24 bits blue-green-red and
// 32 bits blue-green-red-unused. Device is the display's native format, which
// on this platform is laid out as 32 bits.
enum class PixelFormat : std::uint8_t { Bits1, Bits4, Bits8, Bits15, Bits16, Bits24, Bits32, Device };

constexpr int BitsPerPixel(PixelFormat format) {
  switch (format) {
  case PixelFormat::Bits1: return 1;
  case PixelFormat::Bits4: return 4;
  case PixelFormat::Bits8: return 8;
  case PixelFormat::Bits15:
  case PixelFormat::Bits16: return 16;
  case PixelFormat::Bits24: return 24;
  case PixelFormat::Bits32:
  case PixelFormat::Device: return 32;
  }
  return 32;
}

constexpr bool IsIndexed(PixelFormat format) {
  return format == PixelFormat::Bits1 || format == PixelFormat::Bits4 || format == PixelFormat::Bits8;
}

// Entries a colour table of this format can hold (0 for direct colour).
constexpr int ColorTableCapacity(PixelFormat format) {
  return IsIndexed(format) ? 1 << BitsPerPixel(format) : 0;
}

} // namespace avuz
