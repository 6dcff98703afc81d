#include "gif/sub_block_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace avuz {

namespace {

[[noreturn]] void InvalidStreamOperation() { throw std::runtime_error("Invalid stream operation"); }

} // namespace

std::size_t TGIFStream::Read(void*, std::size_t) { InvalidStreamOperation(); }
std::int64_t TGIFStream::Position() const { InvalidStreamOperation(); }
void TGIFStream::Seek(std::int64_t) { InvalidStreamOperation(); }
std::int64_t TGIFStream::Size() const { InvalidStreamOperation(); }

TGIFWriter::~TGIFWriter() {
  try {
    Close();
  } catch (...) {
    // Only reached while another error unwinds; that one is what counts.
  }
}

void TGIFWriter::Write(const void* buffer, std::size_t count) {
  if (count == 0)
    return;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  while (count > 0) {
    const std::size_t n = std::min(count, kBufferSize - fill_);
    std::memcpy(buffer_ + fill_, bytes, n);
    // After each copy: bytes left behind a flush must still be flushed.
    writtenSinceFlush_ = true;
    fill_ += n;
    bytes += n;
    count -= n;
    if (fill_ == kBufferSize)
      Flush();
  }
}

void TGIFWriter::Flush() {
  buffer_[0] = std::uint8_t(fill_ - 1);
  // Cleared first: a failing target does not get the same bytes twice.
  const std::size_t size = fill_;
  fill_ = 1;
  writtenSinceFlush_ = false;
  target_.Write(buffer_, size);
}

void TGIFWriter::Close() {
  if (writtenSinceFlush_)
    Flush();
}

} // namespace avuz
