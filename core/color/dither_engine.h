#pragma once

#include <cstdint>

#include "color/color_lookup.h"

namespace avuz {

// Nearest-colour mapping over a serpentine walk: rows alternate left to
// right and right to left, starting left to right. The error-diffusing
// ditherers build on it.
class TDitherEngine {
public:
  TDitherEngine(int rowWidth, TColorLookup& lookup);
  virtual ~TDitherEngine() = default;
  TDitherEngine(const TDitherEngine&) = delete;
  TDitherEngine& operator=(const TDitherEngine&) = delete;

  // The palette index for the pixel at CurrentColumn, with the colour at
  // that index; then moves one column in the direction of travel.
  virtual std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                                   std::uint8_t& outGreen, std::uint8_t& outBlue);
  // Called once after the last pixel of each row: reverses the direction.
  virtual void EndRow();
  // A whole row at once, from its first column in the direction of travel:
  // indices[x] for each pixel x of bgr (blue, green, red), then EndRow. The
  // answers of DitherPixel on every column.
  virtual void DitherRow(const std::uint8_t* bgr, std::uint8_t* indices);

  // Moves past a pixel that is not drawn (a transparent one).
  virtual void SkipPixel() { currentColumn_ += stepDirection_; }

  int CurrentColumn() const { return currentColumn_; }

protected:
  TColorLookup& lookup_;
  int rowWidth_;
  int stepDirection_ = 1;
  int currentColumn_ = 0;
};

inline std::uint8_t ClampChannel(int value) {
  return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace avuz
