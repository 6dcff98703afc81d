#include "color/floyd_steinberg_ditherer.h"

namespace avuz {

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int rowWidth, TColorLookup& lookup)
    : TDitherEngine(rowWidth, lookup) {
  for (auto& row : rows_)
    row.assign(std::size_t(rowWidth) + 2, 0);
}

std::uint8_t TFloydSteinbergDitherer::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                                  std::uint8_t& outRed, std::uint8_t& outGreen,
                                                  std::uint8_t& outBlue) {
  const std::uint8_t input[3] = {red, green, blue};
  std::uint8_t target[3];
  for (std::size_t c = 0; c < 3; ++c) {
    const int t = ClampChannel(input[c] + (rows_[c][std::size_t(position_)] + carry_[c] + 8) / 16);
    carry_[c] = t;
    target[c] = std::uint8_t(t);
  }
  const std::uint8_t index = TDitherEngine::DitherPixel(target[0], target[1], target[2], outRed, outGreen, outBlue);
  const std::uint8_t chosen[3] = {outRed, outGreen, outBlue};
  for (std::size_t c = 0; c < 3; ++c) {
    const int e = carry_[c] - chosen[c];
    carry_[c] = e;
    if (e == 0)
      continue;
    rows_[c][std::size_t(position_)] = belowBehindSum_[c] + 3 * e;
    belowBehindSum_[c] = belowSum_[c] + 5 * e;
    belowSum_[c] = e;
    carry_[c] = 7 * e;
  }
  position_ += stepDirection_;
  return index;
}

void TFloydSteinbergDitherer::SkipPixel() {
  carry_ = {};
  position_ += stepDirection_;
  TDitherEngine::SkipPixel();
}

void TFloydSteinbergDitherer::EndRow() {
  for (std::size_t c = 0; c < 3; ++c) {
    rows_[c][std::size_t(position_)] = belowBehindSum_[c];
    carry_[c] = belowSum_[c] = belowBehindSum_[c] = 0;
  }
  TDitherEngine::EndRow();
  position_ = stepDirection_ == 1 ? 0 : rowWidth_ + 1;
}

} // namespace avuz
