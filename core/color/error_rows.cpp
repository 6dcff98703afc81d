/*
 * Keeps rowCount rows of three per-channel error arrays, each widened by the margin on both sides.
 * Spread adds weighted error ahead of the pixel, Corrected reads row 0 back into a pixel value,
 * and NextRow recycles row 0 as the new last row.
 */
#include "color/error_rows.h"

#include <algorithm>

#include "color/dither_engine.h"

namespace avuz {

ErrorRows::ErrorRows(int rowCount, int rowWidth, int margin) : margin_(margin), rows_(std::size_t(rowCount)) {
  for (auto& row : rows_)
    for (auto& channel : row)
      channel.assign(std::size_t(rowWidth + 2 * margin), 0);
}

int ErrorRows::Corrected(int channel, int column, int value, int divisor) const {
  return ClampChannel(value + (Entry(0, channel, column) + divisor / 2) / divisor);
}

void ErrorRows::Spread(int channel, int column, int direction, int error, std::span<const KernelTap> taps) {
  for (const KernelTap& tap : taps)
    Entry(tap.row, channel, column + tap.offset * direction) += tap.weight * error;
}

void ErrorRows::NextRow() {
  // Row 0 is cleared before the rotation so the recycled row starts at zero.
  for (auto& channel : rows_.front())
    std::fill(channel.begin(), channel.end(), 0);
  std::rotate(rows_.begin(), rows_.begin() + 1, rows_.end());
}

} // namespace avuz
