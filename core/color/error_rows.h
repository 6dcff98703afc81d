#pragma once

#include <array>
#include <span>
#include <vector>

namespace avuz {

// One weight of a diffusion kernel: the row below the current one (0 = this
// row) and the offset in pixels ahead (+) or behind (-) in the direction of
// travel.
struct KernelTap {
  int row;
  int offset;
  int weight;
};

// Per-channel error rows of a diffusing ditherer. Margins on both sides
// catch the contributions that fall outside the picture, so spreading needs
// no bounds tests; what lands there is discarded.
class ErrorRows {
public:
  ErrorRows(int rowCount, int rowWidth, int margin);

  // Value v of a channel with the error collected for the column added:
  // clamp(v + (error + divisor / 2) / divisor), truncating toward zero.
  int Corrected(int channel, int column, int value, int divisor) const;
  // Adds weight * error at each tap around the column.
  void Spread(int channel, int column, int direction, int error, std::span<const KernelTap> taps);
  // Clears row 0 and moves it to the end: row 1 becomes row 0, and so on.
  void NextRow();

private:
  int& Entry(int row, int channel, int column) {
    return rows_[std::size_t(row)][std::size_t(channel)][std::size_t(column + margin_)];
  }
  int Entry(int row, int channel, int column) const {
    return rows_[std::size_t(row)][std::size_t(channel)][std::size_t(column + margin_)];
  }

  int margin_;
  std::vector<std::array<std::vector<int>, 3>> rows_;
};

} // namespace avuz
