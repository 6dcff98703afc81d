#include "gif/lzw_encoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>

#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/lzw_clear_rule.h"
#include "gif/lzw_string_table.h"
#include "gif/sub_block_writer.h"

namespace avuz {

namespace {

constexpr int kMaxCodeWidth = 12;

// Set while the optimizer writes its files.
thread_local int smallestEncodings = 0;

// One per thread, reused by every frame.
LzwStringTable& StringTable() {
  thread_local LzwStringTable table;
  return table;
}

// TGIFEncoder and TLZWEncoder in one class: the code output with
// its width rules, the pixel walk, and the string table.
class TLZWEncoder {
public:
  TLZWEncoder(TGIFWriter& writer, int initialCodeSize, int colorLimit, const LzwClearRule& rule)
      : writer_(writer), colorLimit_(colorLimit), initialCodeSize_(initialCodeSize),
        codeWidth_(initialCodeSize + 1), maxCode_((1 << codeWidth_) - 1),
        clearCode_(1 << initialCodeSize), endCode_(clearCode_ + 1), nextCode_(clearCode_ + 2), rule_(rule),
        lastCodeToAssign_(rule.LastCodeToAssign()) {}

  void Compress(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                bool interlaced);
  inline void Output(int code);

  int EndCode() const { return endCode_; }

private:
  std::uint8_t Checked(std::uint8_t pixel) const {
    if (pixel >= colorLimit_)
      throw GIFException("Color not in color table");
    return pixel;
  }
  void Clear() {
    clearPending_ = true;
    Output(clearCode_);
    table_.Reset();
    nextCode_ = clearCode_ + 2;
  }
  // One contiguous run of the pixel walk.
  void CompressRun(const std::uint8_t* pixels, std::size_t count);

  TGIFWriter& writer_;
  const int colorLimit_;
  const int initialCodeSize_;
  std::uint32_t bucket_ = 0;
  int bitsInBucket_ = 0;
  int codeWidth_;
  int maxCode_;
  const int clearCode_;
  const int endCode_;
  bool clearPending_ = false;
  int nextCode_;
  int prefix_ = -1; // the code of the current string; -1 before the first pixel
  LzwClearRule rule_;
  const int lastCodeToAssign_;
  std::uint64_t pixelsDone_ = 0; // before the current run
  std::uint64_t bits_ = 0;
  LzwStringTable& table_ = StringTable();
};

void TLZWEncoder::Output(int code) {
  bucket_ |= std::uint32_t(code) << bitsInBucket_;
  bitsInBucket_ += codeWidth_;
  bits_ += std::uint64_t(codeWidth_);
  while (bitsInBucket_ >= 8) {
    writer_.WriteByte(std::uint8_t(bucket_));
    bucket_ >>= 8;
    bitsInBucket_ -= 8;
  }
  if (code == endCode_) [[unlikely]] {
    // The last byte is padded with zero bits.
    if (bitsInBucket_ > 0)
      writer_.WriteByte(std::uint8_t(bucket_));
    bucket_ = 0;
    bitsInBucket_ = 0;
  }
  // After the code: this is why the width grows one code after the entry
  // that needs it (and returns to its start after a clear code).
  if (clearPending_) {
    codeWidth_ = initialCodeSize_ + 1;
    maxCode_ = (1 << codeWidth_) - 1;
    clearPending_ = false;
  } else if (nextCode_ > maxCode_) [[unlikely]] {
    ++codeWidth_;
    maxCode_ = codeWidth_ == kMaxCodeWidth ? 4096 : (1 << codeWidth_) - 1;
  }
}

void TLZWEncoder::Compress(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                           bool interlaced) {
  Clear();
  if (!interlaced) {
    CompressRun(pixels, std::size_t(width) * height);
  } else {
    // Rows 0, 8, 16, ...; 4, 12, ...; 2, 6, ...; 1, 3, ...: a pass whose first
    // row is past the last one is skipped, so heights 2 to 4 lose no row.
    static constexpr std::uint32_t kStart[4] = {0, 4, 2, 1};
    static constexpr std::uint32_t kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (std::uint64_t row = kStart[pass]; row < height; row += kStep[pass])
        CompressRun(pixels + row * width, width);
  }
  Output(prefix_);
}

void TLZWEncoder::CompressRun(const std::uint8_t* pixels, std::size_t count) {
  if (count == 0)
    return;
  std::size_t i = 0;
  if (prefix_ < 0)
    prefix_ = Checked(pixels[i++]);
  int prefix = prefix_;
  const int colorLimit = colorLimit_;
  LzwStringTable& table = table_;
  for (; i < count; ++i) {
    const int c = pixels[i];
    if (c >= colorLimit) [[unlikely]]
      throw GIFException("Color not in color table");
    if (const int code = table.Child(prefix, c)) {
      prefix = code;
      continue;
    }
    Output(prefix); // before the entry counts: the width grows one code late
    if (nextCode_ <= lastCodeToAssign_) {
      table.Add(prefix, c, nextCode_);
      ++nextCode_;
    } else if (rule_.ClearNow(pixelsDone_ + i, bits_)) {
      Clear();
    }
    prefix = c;
  }
  prefix_ = prefix;
  pixelsDone_ += count;
}

void Encode(Stream& out, int initialCodeSize, int colorLimit, const std::uint8_t* pixels, std::uint32_t width,
            std::uint32_t height, bool interlaced, const LzwClearRule& rule) {
  out.WriteByte(std::uint8_t(initialCodeSize));
  {
    TGIFWriter writer(out);
    TLZWEncoder encoder(writer, initialCodeSize, colorLimit, rule);
    if (pixels != nullptr && width > 0 && height > 0)
      encoder.Compress(pixels, width, height, interlaced);
    encoder.Output(encoder.EndCode());
    writer.Close();
  }
  out.WriteByte(0x00);
}

} // namespace

void EncodeLzwPixels(Stream& out, int initialCodeSize, int colorLimit, const std::uint8_t* pixels,
                     std::uint32_t width, std::uint32_t height, bool interlaced) {
  if (initialCodeSize < 2)
    initialCodeSize = 2;
  // Codes are at most 12 bits wide; the clear code needs one more bit.
  if (initialCodeSize > 11)
    throw std::invalid_argument("LZW initial code size above 11");
  if (smallestEncodings == 0) {
    Encode(out, initialCodeSize, colorLimit, pixels, width, height, interlaced, LzwClearRule::Standard());
    return;
  }
  std::optional<MemoryStream> best;
  for (const LzwClearRule& rule : LzwClearRule::Candidates()) {
    MemoryStream trial;
    Encode(trial, initialCodeSize, colorLimit, pixels, width, height, interlaced, rule);
    if (!best || trial.Bytes().size() < best->Bytes().size())
      best = std::move(trial);
  }
  out.Write(best->Bytes().data(), best->Bytes().size());
}

SmallestLzwEncoding::SmallestLzwEncoding() { ++smallestEncodings; }

SmallestLzwEncoding::~SmallestLzwEncoding() { --smallestEncodings; }

} // namespace avuz
