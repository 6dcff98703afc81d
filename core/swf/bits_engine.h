#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "common/stream.h"

namespace avuz {

// Writes SWF bit fields, most significant bit first, over a byte stream;
// every completed byte goes to the stream at once, so the stream lags by
// fewer than 8 bits. Bytes, words and double words are little-endian.
class TBitsEngine {
public:
  explicit TBitsEngine(Stream& stream) : stream_(stream) {}

  Stream& BitsStream() { return stream_; }
  // The low n bits of value (n from 0 to 32; a negative value as its two's
  // complement).
  void WriteBits(std::int64_t value, int n);
  void WriteBit(bool bit) { WriteBits(bit ? 1 : 0, 1); }
  // Completes a pending byte with 0 bits.
  void FlushBits();
  // Continues the bit stream unaligned when bits are pending.
  void WriteByte(std::uint8_t value);
  void WriteWord(std::uint16_t value);
  void WriteDWord(std::uint32_t value);
  // Aligned raw bytes.
  void WriteBytes(const void* bytes, std::size_t count);
  int PendingBits() const { return pending_; }

private:
  Stream& stream_;
  std::uint8_t buffer_ = 0;
  int pending_ = 0;
};

// Bits an unsigned field needs: 0 for 0, else the smallest c with v < 2^c.
int GetBitsCount(std::uint32_t value);
// Bits a signed field needs for all these values: the count of the largest
// absolute value plus one for the sign, 0 when all are 0.
int GetSignedBitsCount(std::initializer_list<std::int64_t> values);

} // namespace avuz
