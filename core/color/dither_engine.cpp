/*
 * Implements the plain nearest-colour walk. Each pixel is matched through the lookup and the
 * column moves one step. EndRow flips the direction and puts the column at the starting edge of
 * the next row.
 */
#include "color/dither_engine.h"

namespace avuz {

TDitherEngine::TDitherEngine(int rowWidth, TColorLookup& lookup) : lookup_(lookup), rowWidth_(rowWidth) {}

std::uint8_t TDitherEngine::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                        std::uint8_t& outRed, std::uint8_t& outGreen, std::uint8_t& outBlue) {
  const std::uint8_t index = lookup_.MatchColor(red, green, blue, outRed, outGreen, outBlue);
  currentColumn_ += stepDirection_;
  return index;
}

void TDitherEngine::EndRow() {
  stepDirection_ = -stepDirection_;
  // For example, with width 4 a row walked left to right is followed by one that starts at column
  // 3 and moves left.
  currentColumn_ = stepDirection_ == 1 ? 0 : rowWidth_ - 1;
}

void TDitherEngine::DitherRow(const std::uint8_t* bgr, std::uint8_t* indices) {
  std::uint8_t red, green, blue;
  // The loop reads the column back after each DitherPixel, so an override that moves differently
  // is followed. It stops once the column leaves 0..width-1, and each pixel's bytes are blue,
  // green, red.
  for (int x = currentColumn_; x >= 0 && x < rowWidth_; x = currentColumn_)
    indices[x] = DitherPixel(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x], red, green, blue);
  EndRow();
}

} // namespace avuz
