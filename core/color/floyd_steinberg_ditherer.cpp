#include "color/floyd_steinberg_ditherer.h"

#include <typeinfo>

namespace avuz {

namespace {

// A channel value with the error that reached it (the row entry below and
// the carry from the pixel before), clamped.
inline int Corrected(int value, int entry, int carry) { return ClampChannel(value + (entry + carry + 8) / 16); }

// Passes on the error between the corrected value and the chosen colour. A
// zero error leaves the row entry and the partial sums as they were.
inline void Spread(int error, int& entry, int& carry, int& belowSum, int& belowBehindSum) {
  if (error == 0) {
    carry = 0;
    return;
  }
  entry = belowBehindSum + 3 * error;
  belowBehindSum = belowSum + 5 * error;
  belowSum = error;
  carry = 7 * error;
}

} // namespace

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int rowWidth, TColorLookup& lookup)
    : TDitherEngine(rowWidth, lookup), errors_(3 * (std::size_t(rowWidth) + 2), 0),
      cube_(typeid(lookup) == typeid(TNetscapeColorLookup)) {}

std::uint8_t TFloydSteinbergDitherer::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                                  std::uint8_t& outRed, std::uint8_t& outGreen,
                                                  std::uint8_t& outBlue) {
  const std::uint8_t input[3] = {red, green, blue};
  int* entry = errors_.data() + 3 * position_;
  std::uint8_t target[3];
  for (std::size_t c = 0; c < 3; ++c)
    target[c] = std::uint8_t(carry_[c] = Corrected(input[c], entry[c], carry_[c]));
  const std::uint8_t index = TDitherEngine::DitherPixel(target[0], target[1], target[2], outRed, outGreen, outBlue);
  const std::uint8_t chosen[3] = {outRed, outGreen, outBlue};
  for (std::size_t c = 0; c < 3; ++c)
    Spread(carry_[c] - chosen[c], entry[c], carry_[c], belowSum_[c], belowBehindSum_[c]);
  position_ += stepDirection_;
  return index;
}

template <typename Matcher>
void TFloydSteinbergDitherer::WalkRow(const std::uint8_t* bgr, std::uint8_t* indices, Matcher match) {
  // The running values live in locals for the row.
  int carryR = carry_[0], carryG = carry_[1], carryB = carry_[2];
  int belowR = belowSum_[0], belowG = belowSum_[1], belowB = belowSum_[2];
  int behindR = belowBehindSum_[0], behindG = belowBehindSum_[1], behindB = belowBehindSum_[2];
  const int step = stepDirection_;
  int x = currentColumn_;
  const int count = step > 0 ? rowWidth_ - x : x + 1;
  int* entry = errors_.data() + 3 * position_;
  const std::uint8_t* pixel = bgr + 3 * x;
  for (int n = 0; n < count; ++n) {
    const int red = Corrected(pixel[2], entry[0], carryR);
    const int green = Corrected(pixel[1], entry[1], carryG);
    const int blue = Corrected(pixel[0], entry[2], carryB);
    int chosenR, chosenG, chosenB;
    indices[x] = match(red, green, blue, chosenR, chosenG, chosenB);
    Spread(red - chosenR, entry[0], carryR, belowR, behindR);
    Spread(green - chosenG, entry[1], carryG, belowG, behindG);
    Spread(blue - chosenB, entry[2], carryB, belowB, behindB);
    x += step;
    entry += 3 * step;
    pixel += 3 * step;
  }
  carry_ = {carryR, carryG, carryB};
  belowSum_ = {belowR, belowG, belowB};
  belowBehindSum_ = {behindR, behindG, behindB};
  position_ += count * step;
  currentColumn_ = x;
}

void TFloydSteinbergDitherer::DitherRow(const std::uint8_t* bgr, std::uint8_t* indices) {
  if (cube_) {
    WalkRow(bgr, indices, [](int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) {
      return TNetscapeColorLookup::Match(red, green, blue, outRed, outGreen, outBlue);
    });
  } else {
    WalkRow(bgr, indices, [this](int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) {
      std::uint8_t r, g, b;
      const std::uint8_t index =
          lookup_.MatchColor(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue), r, g, b);
      outRed = r;
      outGreen = g;
      outBlue = b;
      return index;
    });
  }
  EndRow();
}

void TFloydSteinbergDitherer::SkipPixel() {
  carry_ = {};
  position_ += stepDirection_;
  TDitherEngine::SkipPixel();
}

void TFloydSteinbergDitherer::EndRow() {
  int* entry = errors_.data() + 3 * position_;
  for (std::size_t c = 0; c < 3; ++c) {
    entry[c] = belowBehindSum_[c];
    carry_[c] = belowSum_[c] = belowBehindSum_[c] = 0;
  }
  TDitherEngine::EndRow();
  position_ = stepDirection_ == 1 ? 0 : rowWidth_ + 1;
}

} // namespace avuz
