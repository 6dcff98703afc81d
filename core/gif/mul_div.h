#pragma once

#include <cstdint>

namespace avuz {

// number × numerator / denominator rounded to the nearest integer, halves
// away from zero; -1 for a zero denominator.
constexpr int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0)
    return -1;
  const std::int64_t product = std::int64_t(number) * numerator;
  const std::int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const std::int64_t magnitude = ((product < 0 ? -product : product) + half) /
                                 (denominator < 0 ? -std::int64_t(denominator) : denominator);
  return int(negative ? -magnitude : magnitude);
}

} // namespace avuz
