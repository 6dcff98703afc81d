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
  currentColumn_ = stepDirection_ == 1 ? 0 : rowWidth_ - 1;
}

} // namespace avuz
