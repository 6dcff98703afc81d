/*
 * Wraps zlib's deflate for incremental compression. The constructor opens a zlib stream, Write
 * feeds input through Run without flushing, and Finish runs the final flush once and returns the
 * collected output; any Run after that throws. Output goes to the target stream when one was
 * given, else it collects in out_.
 */
#include "swf/zlib_deflate.h"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

namespace avuz {

struct ZlibDeflater::State {
  z_stream stream{};
  bool finished = false;
};

ZlibDeflater::ZlibDeflater() : state_(std::make_unique<State>()) {
  if (deflateInit2(&state_->stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib could not start a compression stream");
}

// Delegating first means the zlib stream exists before target_ is set.
ZlibDeflater::ZlibDeflater(Stream& target) : ZlibDeflater() { target_ = &target; }

// Frees zlib's internal state whether or not Finish ran.
ZlibDeflater::~ZlibDeflater() { deflateEnd(&state_->stream); }

void ZlibDeflater::Run(std::span<const std::uint8_t> bytes, int flush) {
  if (state_->finished)
    throw std::logic_error("zlib stream already finished");
  z_stream& z = state_->stream;
  std::size_t offset = 0;
  // zlib counts in 32-bit units: hand the input over in slices.
  constexpr std::size_t kSlice = 1u << 30;
  // A do-while, so Finish's empty input still makes one pass and delivers Z_FINISH.
  do {
    const std::size_t slice = std::min(bytes.size() - offset, kSlice);
    z.next_in = const_cast<Bytef*>(bytes.data() + offset);
    z.avail_in = uInt(slice);
    offset += slice;
    // Only the last slice carries the caller's flush mode, so a large input is finished once,
    // after all of it.
    const int mode = offset == bytes.size() ? flush : Z_NO_FLUSH;
    int result;
    // Repeats while the 16 KiB chunk comes back full, since more output may be pending, and under
    // Z_FINISH until zlib reports the stream's end.
    do {
      std::uint8_t chunk[1 << 14];
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      result = deflate(&z, mode);
      if (result == Z_STREAM_ERROR)
        throw std::runtime_error("zlib compression failed");
      const std::size_t made = sizeof chunk - z.avail_out;
      if (target_ && made > 0)
        target_->Write(chunk, made);
      else
        out_.insert(out_.end(), chunk, chunk + made);
    } while (z.avail_out == 0 || (mode == Z_FINISH && result != Z_STREAM_END));
  } while (offset < bytes.size());
}

void ZlibDeflater::Write(std::span<const std::uint8_t> bytes) {
  // Empty spans are skipped; Finish is the one caller that passes none.
  if (!bytes.empty())
    Run(bytes, Z_NO_FLUSH);
}

std::vector<std::uint8_t> ZlibDeflater::Finish() {
  Run({}, Z_FINISH);
  // Set only after the final Run has returned.
  state_->finished = true;
  return std::move(out_);
}

} // namespace avuz
