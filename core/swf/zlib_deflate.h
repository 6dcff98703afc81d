#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/stream.h"

namespace avuz {

// A zlib stream (two-byte header, deflate at the default level with a
// 15-bit window and memory level 8, Adler-32 trailer) written piece by piece
// into memory, or into a stream as it is made.
class ZlibDeflater {
public:
  ZlibDeflater();
  explicit ZlibDeflater(Stream& target);
  ~ZlibDeflater();
  ZlibDeflater(const ZlibDeflater&) = delete;
  ZlibDeflater& operator=(const ZlibDeflater&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  // Ends the stream and hands over everything written (nothing when it
  // went to a target stream).
  std::vector<std::uint8_t> Finish();

private:
  void Run(std::span<const std::uint8_t> bytes, int flush);
  struct State;
  std::unique_ptr<State> state_;
  Stream* target_ = nullptr;
  std::vector<std::uint8_t> out_;
};

} // namespace avuz
