#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <span>
#include <vector>

namespace avuz::test {

// Equal byte sequences, or a failure naming the first differing offset with a
// hex dump of both sides around it.
::testing::AssertionResult BytesEqual(std::span<const std::uint8_t> expected,
                                      std::span<const std::uint8_t> actual);

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values);

} // namespace avuz::test
