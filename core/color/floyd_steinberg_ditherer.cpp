#include "color/floyd_steinberg_ditherer.h"

#include <array>
#include <cstdint>
#include <typeinfo>

namespace avuz {

namespace {

// The error that reached a pixel (the row entry below and the carry from the
// pixel before), back from sixteenths and rounded.
inline int Collected(int entry, int carry) { return (entry + carry + 8) / 16; }

// Passes on the error between the corrected value and the chosen colour. A
// zero error leaves the row entry and the partial sums as they were.
inline void Spread(int error, int& entry, int& carry, int& belowSum, int& belowBehindSum) {
  const bool keep = error == 0;
  entry = keep ? entry : belowBehindSum + 3 * error;
  belowBehindSum = keep ? belowBehindSum : belowSum + 5 * error;
  belowSum = keep ? belowSum : error;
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
    target[c] = std::uint8_t(carry_[c] = ClampChannel(input[c] + Collected(entry[c], carry_[c])));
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
    int errorR, errorG, errorB;
    indices[x] = match(pixel[2] + Collected(entry[0], carryR), pixel[1] + Collected(entry[1], carryG),
                       pixel[0] + Collected(entry[2], carryB), errorR, errorG, errorB);
    Spread(errorR, entry[0], carryR, belowR, behindR);
    Spread(errorG, entry[1], carryG, belowG, behindG);
    Spread(errorB, entry[2], carryB, belowB, behindB);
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

namespace {

// The cube's answer for a channel value before clamping: its level and the
// error left (clamped value minus the level's colour). Over the cube an
// error lies within -3..47, so row entries stay within -27..423 and the
// carry within -21..329, and the unclamped value within -2..302: the table
// covers that with room to spare. A table read replaces the clamp, the
// division by 51 and the multiplication on the path from pixel to pixel.
struct CubeCell {
  std::uint8_t level;
  std::int8_t error;
};
constexpr int kCubeLow = -64;
constexpr int kCubeHigh = 383;

constexpr std::array<CubeCell, kCubeHigh - kCubeLow + 1> MakeCubeCells() {
  std::array<CubeCell, kCubeHigh - kCubeLow + 1> cells{};
  for (int value = kCubeLow; value <= kCubeHigh; ++value) {
    const int t = value < 0 ? 0 : value > 255 ? 255 : value;
    const int level = (t + 3) / 51;
    cells[std::size_t(value - kCubeLow)] = {std::uint8_t(level), std::int8_t(t - level * 51)};
  }
  return cells;
}
constexpr auto kCubeCells = MakeCubeCells();

} // namespace

void TFloydSteinbergDitherer::DitherRow(const std::uint8_t* bgr, std::uint8_t* indices) {
  if (cube_) {
    WalkRow(bgr, indices, [](int red, int green, int blue, int& errorR, int& errorG, int& errorB) {
      const CubeCell r = kCubeCells[std::size_t(red - kCubeLow)];
      const CubeCell g = kCubeCells[std::size_t(green - kCubeLow)];
      const CubeCell b = kCubeCells[std::size_t(blue - kCubeLow)];
      errorR = r.error;
      errorG = g.error;
      errorB = b.error;
      return std::uint8_t(r.level * 36 + g.level * 6 + b.level);
    });
  } else {
    WalkRow(bgr, indices, [this](int red, int green, int blue, int& errorR, int& errorG, int& errorB) {
      const std::uint8_t r = ClampChannel(red), g = ClampChannel(green), b = ClampChannel(blue);
      std::uint8_t chosenR, chosenG, chosenB;
      const std::uint8_t index = lookup_.MatchColor(r, g, b, chosenR, chosenG, chosenB);
      errorR = r - chosenR;
      errorG = g - chosenG;
      errorB = b - chosenB;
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
