#pragma once

#include <array>
#include <cstdint>

#include "raster/palette.h"

namespace avuz {

// Turns a colour into a palette index and reports the colour at that index,
// from which the ditherers measure their error.
class TColorLookup {
public:
  explicit TColorLookup(int colorCount) : ColorCount(colorCount) {}
  virtual ~TColorLookup() = default;
  TColorLookup(const TColorLookup&) = delete;
  TColorLookup& operator=(const TColorLookup&) = delete;

  virtual std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                                  std::uint8_t& outGreen, std::uint8_t& outBlue) = 0;

  const int ColorCount; // the number of indices it can return
};

// Nearest colour of any palette by city-block distance. Answers are cached
// per 15-bit colour cell: a palette entry owns its own cell (the first entry
// of a cell wins), and a search result is stored for the cell of the colour
// that caused it, so later colours of that cell get it without a search.
class TFastColorLookup : public TColorLookup {
public:
  explicit TFastColorLookup(const Palette& palette);

  std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                          std::uint8_t& outGreen, std::uint8_t& outBlue) override;

  static int CellKey(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (red >> 3) | ((green >> 3) << 5) | ((blue >> 3) << 10);
  }

private:
  Palette entries_;
  std::array<std::int16_t, 32768> inverse_;
};

// The 6x6x6 cube of MakeNetscapePalette by arithmetic.
class TNetscapeColorLookup : public TColorLookup {
public:
  explicit TNetscapeColorLookup(const Palette& = {}) : TColorLookup(216) {}
  std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                          std::uint8_t& outGreen, std::uint8_t& outBlue) override;
};

// The grey ramp of MakeGrayPalette by weighted brightness.
class TGrayScaleLookup : public TColorLookup {
public:
  explicit TGrayScaleLookup(const Palette& = {}) : TColorLookup(256) {}
  std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                          std::uint8_t& outGreen, std::uint8_t& outBlue) override;
};

// Black or white of MakeMonochromePalette by a brightness threshold.
class TMonochromeLookup : public TColorLookup {
public:
  explicit TMonochromeLookup(const Palette& = {}) : TColorLookup(2) {}
  std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                          std::uint8_t& outGreen, std::uint8_t& outBlue) override;
};

} // namespace avuz
