#include "color/floyd_steinberg_ditherer.h"

#include <array>
#include <cstdint>
#include <typeinfo>

namespace avuz {

namespace {

// The error that reached a pixel (the row entry below and the carry from the
// pixel before), back from sixteenths and rounded.
inline int Collected(int entry, int carry) { return (entry + carry + 8) / 16; }

// The error a chosen colour leaves in a channel and the shares it passes
// on, multiplied out beforehand where a table holds them.
struct ErrorShares {
  int error, three, five, seven;
};

inline ErrorShares SharesOf(int error) { return {error, 3 * error, 5 * error, 7 * error}; }

// Passes on the error between the corrected value and the chosen colour. A
// zero error leaves the row entry and the partial sums as they were.
inline void Spread(const ErrorShares& shares, int& entry, int& carry, int& belowSum, int& belowBehindSum) {
  if (shares.error != 0) {
    entry = belowBehindSum + shares.three;
    belowBehindSum = belowSum + shares.five;
    belowSum = shares.error;
  }
  carry = shares.seven;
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
    Spread(SharesOf(carry_[c] - chosen[c]), entry[c], carry_[c], belowSum_[c], belowBehindSum_[c]);
  position_ += stepDirection_;
  return index;
}

template <int Step, typename Matcher>
void TFloydSteinbergDitherer::WalkRow(const std::uint8_t* bgr, std::uint8_t* indices, Matcher match) {
  // The running values live in locals for the row.
  int carryR = carry_[0], carryG = carry_[1], carryB = carry_[2];
  int belowR = belowSum_[0], belowG = belowSum_[1], belowB = belowSum_[2];
  int behindR = belowBehindSum_[0], behindG = belowBehindSum_[1], behindB = belowBehindSum_[2];
  int x = currentColumn_;
  const int count = Step > 0 ? rowWidth_ - x : x + 1;
  int* entry = errors_.data() + 3 * position_;
  const std::uint8_t* pixel = bgr + 3 * x;
  for (int n = 0; n < count; ++n) {
    ErrorShares red, green, blue;
    indices[x] = match(pixel[2] + Collected(entry[0], carryR), pixel[1] + Collected(entry[1], carryG),
                       pixel[0] + Collected(entry[2], carryB), red, green, blue);
    Spread(red, entry[0], carryR, belowR, behindR);
    Spread(green, entry[1], carryG, belowG, behindG);
    Spread(blue, entry[2], carryB, belowB, behindB);
    x += Step;
    entry += 3 * Step;
    pixel += 3 * Step;
  }
  carry_ = {carryR, carryG, carryB};
  belowSum_ = {belowR, belowG, belowB};
  belowBehindSum_ = {behindR, behindG, behindB};
  position_ += count * Step;
  currentColumn_ = x;
}

template <typename Matcher>
void TFloydSteinbergDitherer::WalkRow(const std::uint8_t* bgr, std::uint8_t* indices, Matcher match) {
  // A fixed direction lets every step be a constant offset.
  if (stepDirection_ > 0)
    WalkRow<1>(bgr, indices, match);
  else
    WalkRow<-1>(bgr, indices, match);
}

namespace {

// The cube's answer for a channel value before clamping: its level and the
// shares of the error left (clamped value minus the level's colour). Over
// the cube an error lies within -3..47, so row entries stay within -27..423
// and the carry within -21..329, and the unclamped value within -2..302: the
// table covers that with room to spare. A table read replaces the clamp, the
// division by 51 and the multiplications on the path from pixel to pixel.
struct CubeCell {
  std::int16_t error, three, five, seven;
  // The level's place in the cube as the red, green and blue level.
  std::uint8_t red, green, blue;
};
constexpr int kCubeLow = -64;
constexpr int kCubeHigh = 383;

constexpr std::array<CubeCell, kCubeHigh - kCubeLow + 1> MakeCubeCells() {
  std::array<CubeCell, kCubeHigh - kCubeLow + 1> cells{};
  for (int value = kCubeLow; value <= kCubeHigh; ++value) {
    const int t = value < 0 ? 0 : value > 255 ? 255 : value;
    const int level = (t + 3) / 51;
    const int error = t - level * 51;
    cells[std::size_t(value - kCubeLow)] = {std::int16_t(error), std::int16_t(3 * error), std::int16_t(5 * error),
                                            std::int16_t(7 * error), std::uint8_t(level * 36),
                                            std::uint8_t(level * 6), std::uint8_t(level)};
  }
  return cells;
}
constexpr auto kCubeCells = MakeCubeCells();

inline ErrorShares SharesOf(const CubeCell& cell) { return {cell.error, cell.three, cell.five, cell.seven}; }

} // namespace

void TFloydSteinbergDitherer::DitherRow(const std::uint8_t* bgr, std::uint8_t* indices) {
  if (cube_) {
    WalkRow(bgr, indices, [](int red, int green, int blue, ErrorShares& r, ErrorShares& g, ErrorShares& b) {
      const CubeCell& redCell = kCubeCells[std::size_t(red - kCubeLow)];
      const CubeCell& greenCell = kCubeCells[std::size_t(green - kCubeLow)];
      const CubeCell& blueCell = kCubeCells[std::size_t(blue - kCubeLow)];
      r = SharesOf(redCell);
      g = SharesOf(greenCell);
      b = SharesOf(blueCell);
      return std::uint8_t(redCell.red + greenCell.green + blueCell.blue);
    });
  } else {
    WalkRow(bgr, indices, [this](int red, int green, int blue, ErrorShares& r, ErrorShares& g, ErrorShares& b) {
      const std::uint8_t clampedR = ClampChannel(red), clampedG = ClampChannel(green), clampedB = ClampChannel(blue);
      std::uint8_t chosenR, chosenG, chosenB;
      const std::uint8_t index = lookup_.MatchColor(clampedR, clampedG, clampedB, chosenR, chosenG, chosenB);
      r = SharesOf(clampedR - chosenR);
      g = SharesOf(clampedG - chosenG);
      b = SharesOf(clampedB - chosenB);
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
