#pragma once

#include <cstddef>
#include <cstdint>

#include "common/stream.h"

namespace avuz {

// TGIFStream: a stream that can only be written. Reading, seeking and asking
// for the position or size fail with "Invalid stream operation".
class TGIFStream : public Stream {
public:
  std::size_t Read(void* buffer, std::size_t count) override;
  std::int64_t Position() const override;
  void Seek(std::int64_t position) override;
  std::int64_t Size() const override;
};

// The sub-block packer: bytes written to it reach the target as
// data sub-blocks of at most 255 bytes, each led by its size byte. A flush
// never writes an empty sub-block.
class TGIFWriter : public TGIFStream {
public:
  explicit TGIFWriter(Stream& target) : target_(target) {}
  // Flushes what is left, as destruction always has. Prefer Close():
  // a failing write here (only when an error already unwinds) is dropped.
  ~TGIFWriter() override;
  TGIFWriter(const TGIFWriter&) = delete;
  TGIFWriter& operator=(const TGIFWriter&) = delete;

  void Write(const void* buffer, std::size_t count) override;
  void WriteByte(std::uint8_t value) {
    writtenSinceFlush_ = true;
    buffer_[fill_++] = value;
    if (fill_ == kBufferSize)
      Flush();
  }
  // Writes the buffered bytes as one sub-block (size byte = fill − 1).
  void Flush();
  // The destruction's flush, with write errors passed on.
  void Close();

private:
  static constexpr std::size_t kBufferSize = 256; // byte 0 is the size byte

  Stream& target_;
  std::uint8_t buffer_[kBufferSize] = {};
  std::size_t fill_ = 1;
  bool writtenSinceFlush_ = false;
};

} // namespace avuz
