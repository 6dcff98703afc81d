#pragma once

#include <array>
#include <vector>

#include "color/dither_engine.h"

namespace avuz {

// Floyd-Steinberg error diffusion (7, 3, 5, 1 sixteenths) with one error row
// per channel that is read at each pixel and overwritten with the sums for
// the next row. Errors are held multiplied by 16.
class TFloydSteinbergDitherer : public TDitherEngine {
public:
  TFloydSteinbergDitherer(int rowWidth, TColorLookup& lookup);

  std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                           std::uint8_t& outGreen, std::uint8_t& outBlue) override;
  void EndRow() override;
  // The error positions move with the column; the skipped pixel takes no
  // error and passes none on.
  void SkipPixel() override;
  // One loop over the row; the colour cube is matched through a table.
  void DitherRow(const std::uint8_t* bgr, std::uint8_t* indices) override;

  // Error row entry (for inspection); entry 0 and RowWidth + 1 are margins.
  int ErrorEntry(int channel, int entry) const { return errors_[std::size_t(3 * entry + channel)]; }

private:
  template <typename Matcher>
  void WalkRow(const std::uint8_t* bgr, std::uint8_t* indices, Matcher match);
  template <int Step, typename Matcher>
  void WalkRow(const std::uint8_t* bgr, std::uint8_t* indices, Matcher match);

  // The three channels of an entry side by side: a pixel touches one place.
  std::vector<int> errors_;
  int position_ = 0;
  std::array<int, 3> carry_{};
  std::array<int, 3> belowSum_{};
  std::array<int, 3> belowBehindSum_{};
  const bool cube_;
};

} // namespace avuz
