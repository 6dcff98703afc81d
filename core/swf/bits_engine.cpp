/*
 * Packs bit fields into bytes. WriteBits shifts each bit in at the low end of buffer_ and sends
 * the byte on when eight are pending. The byte-sized writers either continue that bit stream or
 * first flush it to a byte boundary.
 */
#include "swf/bits_engine.h"

#include <algorithm>
#include <cstdlib>

namespace avuz {

void TBitsEngine::WriteBits(std::int64_t value, int n) {
  for (int bit = n - 1; bit >= 0; --bit) {
    buffer_ = std::uint8_t((buffer_ << 1) | ((std::uint64_t(value) >> bit) & 1));
    if (++pending_ == 8) {
      stream_.WriteByte(buffer_);
      buffer_ = 0;
      pending_ = 0;
    }
  }
}

void TBitsEngine::FlushBits() {
  if (pending_ == 0)
    return;
  // The pending bits move to the top of the byte: three pending bits 101 are written as 10100000.
  stream_.WriteByte(std::uint8_t(buffer_ << (8 - pending_)));
  buffer_ = 0;
  pending_ = 0;
}

void TBitsEngine::WriteByte(std::uint8_t value) {
  if (pending_ == 0)
    stream_.WriteByte(value);
  else
    WriteBits(value, 8);
}

void TBitsEngine::WriteWord(std::uint16_t value) {
  FlushBits();
  const std::uint8_t bytes[2] = {std::uint8_t(value), std::uint8_t(value >> 8)};
  stream_.Write(bytes, 2);
}

void TBitsEngine::WriteDWord(std::uint32_t value) {
  FlushBits();
  const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                 std::uint8_t(value >> 24)};
  stream_.Write(bytes, 4);
}

void TBitsEngine::WriteBytes(const void* bytes, std::size_t count) {
  FlushBits();
  if (count > 0)
    stream_.Write(bytes, count);
}

int GetBitsCount(std::uint32_t value) {
  int count = 0;
  // Stops at 32, so the shift never reaches 64; a value of 5 gives 3.
  while (count < 32 && (std::uint64_t(value) >> count) != 0)
    ++count;
  return count;
}

int GetSignedBitsCount(std::initializer_list<std::int64_t> values) {
  std::uint64_t largest = 0;
  for (std::int64_t value : values)
    largest = std::max<std::uint64_t>(largest, value < 0 ? std::uint64_t(-value) : std::uint64_t(value));
  if (largest == 0)
    return 0;
  // For -3 and 4 the largest magnitude is 4, which needs 3 bits, so the result is 4 with the sign
  // bit.
  return GetBitsCount(std::uint32_t(std::min<std::uint64_t>(largest, 0xFFFFFFFFu))) + 1;
}

} // namespace avuz
