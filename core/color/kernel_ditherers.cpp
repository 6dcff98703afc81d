/*
 * Implements error-diffusion ditherers that differ only in their kernel table and divisor. Each
 * DitherPixel goes through DiffusePixel, which corrects the pixel by the error already collected
 * for its column, matches it through the base engine, and passes each non-zero channel error to a
 * callback. That callback spreads the error over the ErrorRows by the kernel's taps. Stucki,
 * Sierra and JaJuNi share the 5-by-3 base and supply their table in Distribute, while Burkes and
 * Stevenson-Arce spread through a lambda of their own. Each EndRow advances the error rows before
 * ending the engine's row.
 */
#include "color/kernel_ditherers.h"

#include <functional>

namespace avuz {

namespace {

// Each table's weights sum to its ditherer's divisor (Stucki 42, Sierra 32, JaJuNi 48, Burkes 32,
// Stevenson-Arce 200), so the whole error is shared out. Taps on the current row lie only at
// positive column offsets.
constexpr KernelTap kStucki[] = {{0, 1, 8},  {0, 2, 4},  {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4},
                                 {1, 2, 2},  {2, -2, 1}, {2, -1, 2}, {2, 0, 4},  {2, 1, 2}, {2, 2, 1}};
constexpr KernelTap kSierra[] = {{0, 1, 5},  {0, 2, 3}, {1, -2, 2}, {1, -1, 4}, {1, 0, 5},
                                 {1, 1, 4},  {1, 2, 2}, {2, -1, 2}, {2, 0, 3},  {2, 1, 2}};
constexpr KernelTap kJaJuNi[] = {{0, 1, 7},  {0, 2, 5},  {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5},
                                 {1, 2, 3},  {2, -2, 1}, {2, -1, 3}, {2, 0, 5},  {2, 1, 3}, {2, 2, 1}};
constexpr KernelTap kBurkes[] = {{0, 1, 8},  {0, 2, 4}, {1, -2, 2}, {1, -1, 4},
                                 {1, 0, 8},  {1, 1, 4}, {1, 2, 2}};
// Row offsets run 0..3 and column offsets -3..3, on every second column, against the (4, rowWidth,
// 3) ErrorRows built for it. The other kernels reach rows 0..1 or 0..2 and columns -2..2, with 2
// as the last argument.
constexpr KernelTap kSteveArche[] = {{0, 2, 32},  {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16}, {2, -2, 12},
                                     {2, 0, 26},  {2, 2, 12},  {3, -3, 5},  {3, -1, 12}, {3, 1, 12}, {3, 3, 5}};

// The shared step of the kernel ditherers: add the collected error, match,
// and hand each channel's non-zero error to distribute(channel, error) while
// the column still names the pixel just matched.
std::uint8_t DiffusePixel(TDitherEngine& engine, const ErrorRows& errors, int divisor, std::uint8_t red,
                          std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed, std::uint8_t& outGreen,
                          std::uint8_t& outBlue, const std::function<void(int, int, int)>& distribute) {
  // The column is read before the base step, so distribute gets the matched pixel's column
  // whatever the base call does to the engine's position.
  const int column = engine.CurrentColumn();
  const int input[3] = {red, green, blue};
  int target[3];
  for (int c = 0; c < 3; ++c)
    target[c] = errors.Corrected(c, column, input[c], divisor);
  // The call is qualified so the base engine does the matching. An unqualified virtual call would
  // re-enter the subclass's DitherPixel and recurse.
  const std::uint8_t index = engine.TDitherEngine::DitherPixel(
      std::uint8_t(target[0]), std::uint8_t(target[1]), std::uint8_t(target[2]), outRed, outGreen, outBlue);
  const int chosen[3] = {outRed, outGreen, outBlue};
  for (int c = 0; c < 3; ++c) {
    const int error = target[c] - chosen[c];
    // A zero error has nothing to spread, so the callback is skipped.
    if (error != 0)
      distribute(c, column, error);
  }
  return index;
}

} // namespace

T5by3Ditherer::T5by3Ditherer(int rowWidth, TColorLookup& lookup, int errorDivisor)
    : TDitherEngine(rowWidth, lookup), ErrorDivisor(errorDivisor), errors_(3, rowWidth, 2) {}

std::uint8_t T5by3Ditherer::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                        std::uint8_t& outRed, std::uint8_t& outGreen, std::uint8_t& outBlue) {
  // The virtual Distribute picks the table, so the three 5-by-3 kernels share this step.
  return DiffusePixel(*this, errors_, ErrorDivisor, red, green, blue, outRed, outGreen, outBlue,
                      [this](int channel, int column, int error) { Distribute(channel, column, error); });
}

void T5by3Ditherer::EndRow() {
  errors_.NextRow();
  TDitherEngine::EndRow();
}

TStuckiDitherer::TStuckiDitherer(int rowWidth, TColorLookup& lookup) : T5by3Ditherer(rowWidth, lookup, 42) {}
void TStuckiDitherer::Distribute(int channel, int column, int error) {
  errors_.Spread(channel, column, stepDirection_, error, kStucki);
}

TSierraDitherer::TSierraDitherer(int rowWidth, TColorLookup& lookup) : T5by3Ditherer(rowWidth, lookup, 32) {}
void TSierraDitherer::Distribute(int channel, int column, int error) {
  errors_.Spread(channel, column, stepDirection_, error, kSierra);
}

TJaJuNiDitherer::TJaJuNiDitherer(int rowWidth, TColorLookup& lookup) : T5by3Ditherer(rowWidth, lookup, 48) {}
void TJaJuNiDitherer::Distribute(int channel, int column, int error) {
  errors_.Spread(channel, column, stepDirection_, error, kJaJuNi);
}

TBurkesDitherer::TBurkesDitherer(int rowWidth, TColorLookup& lookup)
    : TDitherEngine(rowWidth, lookup), errors_(2, rowWidth, 2) {}

std::uint8_t TBurkesDitherer::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                          std::uint8_t& outRed, std::uint8_t& outGreen, std::uint8_t& outBlue) {
  const int direction = stepDirection_;
  // The direction is taken before the base step runs, so Spread gets the direction the pixel was
  // matched in.
  return DiffusePixel(*this, errors_, 32, red, green, blue, outRed, outGreen, outBlue,
                      [&](int channel, int column, int error) {
                        errors_.Spread(channel, column, direction, error, kBurkes);
                      });
}

void TBurkesDitherer::EndRow() {
  errors_.NextRow();
  TDitherEngine::EndRow();
}

TSteveArcheDitherer::TSteveArcheDitherer(int rowWidth, TColorLookup& lookup)
    : TDitherEngine(rowWidth, lookup), errors_(4, rowWidth, 3) {}

std::uint8_t TSteveArcheDitherer::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                              std::uint8_t& outRed, std::uint8_t& outGreen, std::uint8_t& outBlue) {
  const int direction = stepDirection_;
  return DiffusePixel(*this, errors_, 200, red, green, blue, outRed, outGreen, outBlue,
                      [&](int channel, int column, int error) {
                        errors_.Spread(channel, column, direction, error, kSteveArche);
                      });
}

void TSteveArcheDitherer::EndRow() {
  errors_.NextRow();
  TDitherEngine::EndRow();
}

} // namespace avuz
