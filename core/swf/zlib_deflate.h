#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace avuz {

// A zlib stream (two-byte header, deflate at the default level with a
// 15-bit window and memory level 8, Adler-32 trailer) written piece by piece
// into memory.
class ZlibDeflater {
public:
  ZlibDeflater();
  ~ZlibDeflater();
  ZlibDeflater(const ZlibDeflater&) = delete;
  ZlibDeflater& operator=(const ZlibDeflater&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  // Ends the stream and hands over everything written.
  std::vector<std::uint8_t> Finish();

private:
  void Run(std::span<const std::uint8_t> bytes, int flush);
  struct State;
  std::unique_ptr<State> state_;
  std::vector<std::uint8_t> out_;
};

std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> bytes);

} // namespace avuz
