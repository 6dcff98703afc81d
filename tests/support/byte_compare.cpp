/*
 * Compares byte sequences for gtest assertions. BytesEqual finds the first differing offset and
 * reports both sizes, plus a hex dump of each side built by HexWindow. The dump runs from up to
 * eight bytes before the difference to sixteen bytes past it. Bytes turns an int list into bytes,
 * keeping the low eight bits of each.
 */
#include "support/byte_compare.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace avuz::test {

namespace {

std::string HexWindow(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t to) {
  std::string text;
  char cell[8];
  // Stops at `to` or at the end of the buffer, so a window that reaches past the shorter side just
  // ends early.
  for (std::size_t i = from; i < to && i < bytes.size(); ++i) {
    std::snprintf(cell, sizeof cell, "%02X ", bytes[i]);
    text += cell;
  }
  return text;
}

} // namespace

::testing::AssertionResult BytesEqual(std::span<const std::uint8_t> expected,
                                      std::span<const std::uint8_t> actual) {
  const std::size_t common = std::min(expected.size(), actual.size());
  std::size_t offset = 0;
  while (offset < common && expected[offset] == actual[offset])
    ++offset;
  // Reaching `common` with unequal sizes means one side is a prefix of the other; 3 bytes against
  // 5 with the first 3 equal reports offset 3.
  if (offset == common && expected.size() == actual.size())
    return ::testing::AssertionSuccess();
  // For example, offset 20 dumps bytes 12 to 35, while offset 5 dumps from 0.
  const std::size_t from = offset >= 8 ? offset - 8 : 0;
  return ::testing::AssertionFailure()
         << "sizes " << expected.size() << " and " << actual.size() << ", first difference at offset "
         << offset << " (dump from " << from << ")\n  expected: " << HexWindow(expected, from, offset + 16)
         << "\n  actual:   " << HexWindow(actual, from, offset + 16);
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int value : values)
    bytes.push_back(std::uint8_t(value));
  return bytes;
}

} // namespace avuz::test
