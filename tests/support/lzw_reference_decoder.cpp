#include "support/lzw_reference_decoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/gif_exception.h"
#include "common/stream.h"

namespace avuz::test {

namespace {

constexpr int kTableEntries = 4096;
constexpr int kStackEntries = 8192;
constexpr int kBufferBytes = 2 + 255; // two carried bytes and one sub-block

// One decoder per frame, as in the document model. The names follow the
// decoder state of the classic algorithm.
class ReferenceLzwDecoder {
public:
  ReferenceLzwDecoder(Stream& in, const LzwDiagnostic& diagnose) : in_(in), diagnose_(diagnose) {}

  std::uint64_t Decode(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                       bool interlaced);

private:
  int NextValue();
  int NextCode();
  int BufferByte(std::int64_t index) const;
  void Push(std::uint32_t value);
  void ResetTable();
  void SkipDataSubBlocks();
  void Report(const char* message) {
    if (diagnose_)
      diagnose_(message);
  }

  Stream& in_;
  const LzwDiagnostic& diagnose_;

  int codeSize_ = 0;
  int clearCode_ = 0;
  int endCode_ = 0;
  int codeWidth_ = 0;
  int widthThreshold_ = 0;
  int nextFree_ = 0;
  std::uint32_t prefix_[kTableEntries] = {};
  std::uint32_t suffix_[kTableEntries] = {};
  int first_ = 0;
  int old_ = 0;
  std::uint32_t stack_[kStackEntries] = {};
  int stackCount_ = 0;
  std::uint8_t buffer_[kBufferBytes] = {};
  std::int64_t bitPosition_ = 0;
  std::int64_t bitLimit_ = 0;
  bool dataEnded_ = false;
  bool fresh_ = true;
};

std::uint64_t ReferenceLzwDecoder::Decode(std::uint8_t* pixels, std::uint32_t width,
                                          std::uint32_t height, bool interlaced) {
  // Step 2: the code size byte; a stream that ends here leaves the frame.
  std::uint8_t sizeByte = 0;
  if (!in_.ReadByte(sizeByte))
    return 0;
  codeSize_ = sizeByte;
  // Safety rule: from 12 up the clear code would address past the tables.
  if (codeSize_ >= 12) {
    Report("Invalid LZW code size");
    SkipDataSubBlocks();
    return 0;
  }

  // Step 3.
  clearCode_ = 1 << codeSize_;
  endCode_ = clearCode_ + 1;
  codeWidth_ = codeSize_ + 1;
  widthThreshold_ = 2 * clearCode_;
  nextFree_ = clearCode_ + 2;
  bitPosition_ = 0;
  bitLimit_ = 0;
  dataEnded_ = false;
  fresh_ = true;
  stackCount_ = 0;

  // Steps 4 and 5.
  std::uint64_t reached = 0;
  try {
    if (!interlaced) {
      const std::uint64_t count = std::uint64_t(width) * height;
      for (std::uint64_t i = 0; i < count; ++i) {
        const int value = NextValue();
        if (value < 0)
          break;
        pixels[i] = std::uint8_t(value);
        ++reached;
      }
    } else {
      std::uint32_t row = 0;
      std::uint32_t step = 8;
      int pass = 1;
      bool stop = false;
      for (std::uint32_t done = 0; done < height && !stop; ++done) {
        for (std::uint32_t x = 0; x < width; ++x) {
          const int value = NextValue();
          if (value < 0) {
            stop = true;
            break;
          }
          pixels[std::uint64_t(row) * width + x] = std::uint8_t(value);
          ++reached;
        }
        if (stop || done + 1 == height)
          break;
        row += step;
        while (row >= height) {
          if (pass >= 2)
            step /= 2;
          ++pass;
          row = step / 2;
        }
      }
    }
  } catch (...) {
    // Step 6 holds "also after a failure"; a failure inside it replaces the
    // first one, as an exception raised in a finally block does.
    NextValue();
    throw;
  }
  // Step 6: one more value, discarded.
  NextValue();
  // Safety rule: what follows a full frame is skipped to the terminator.
  if (!dataEnded_) {
    std::uint8_t size = 0;
    bool skipped = false;
    while (in_.ReadByte(size) && size != 0) {
      in_.Skip(size);
      skipped = true;
    }
    if (skipped)
      Report("Image data goes on past the frame: the rest is skipped");
  }
  return reached;
}

void ReferenceLzwDecoder::Push(std::uint32_t value) {
  // Cannot overflow: a step starts with an empty stack and pushes at most
  // 1 + 4097 values before the cycle check below stops it.
  stack_[stackCount_++] = value;
}

void ReferenceLzwDecoder::ResetTable() {
  for (int i = 0; i < clearCode_; ++i) {
    prefix_[i] = 0;
    suffix_[i] = std::uint32_t(i);
  }
  for (int i = clearCode_; i < kTableEntries; ++i) {
    prefix_[i] = 0;
    suffix_[i] = 0;
  }
  codeWidth_ = codeSize_ + 1;
  widthThreshold_ = 2 * clearCode_;
  nextFree_ = clearCode_ + 2;
  stackCount_ = 0;
}

void ReferenceLzwDecoder::SkipDataSubBlocks() {
  std::uint8_t size = 0;
  while (in_.ReadByte(size) && size != 0)
    in_.Skip(size);
  // Past the terminator lies the next block: a later request must not read
  // it as data (an early end code is followed by one more request).
  dataEnded_ = true;
}

int ReferenceLzwDecoder::NextValue() {
  // 1.
  if (stackCount_ > 0)
    return int(stack_[--stackCount_]);
  // 2.
  int code = NextCode();
  if (code < 0)
    return code;
  // 3.
  if (code == clearCode_) {
    ResetTable();
    do
      code = NextCode();
    while (code == clearCode_);
    first_ = code;
    old_ = code;
    return code;
  }
  // 4.
  if (code == endCode_) {
    if (!dataEnded_)
      SkipDataSubBlocks();
    return -2;
  }
  // 5.
  const int thisCode = code;
  if (code >= nextFree_) {
    Push(std::uint32_t(first_));
    code = old_;
  }
  int chain = 0;
  while (code >= clearCode_) {
    Push(suffix_[code]);
    if (int(prefix_[code]) == code)
      throw GIFException("Circular decoder table entry");
    // Safety rule: an acyclic chain visits each entry at most once.
    if (++chain > kTableEntries)
      throw GIFException("Circular decoder table entry");
    code = int(prefix_[code]);
  }
  first_ = int(suffix_[code]);
  Push(std::uint32_t(first_));
  // 6.
  if (nextFree_ <= 4095) {
    prefix_[nextFree_] = std::uint32_t(old_);
    suffix_[nextFree_] = std::uint32_t(first_);
    ++nextFree_;
    if (nextFree_ >= widthThreshold_ && widthThreshold_ <= 4095) {
      widthThreshold_ *= 2;
      ++codeWidth_;
    }
  }
  // 7.
  old_ = thisCode;
  return int(stack_[--stackCount_]);
}

int ReferenceLzwDecoder::BufferByte(std::int64_t index) const {
  // Safety rule: past the buffer the bits read as zero.
  return index < kBufferBytes ? buffer_[index] : 0;
}

int ReferenceLzwDecoder::NextCode() {
  // 1.
  if (fresh_) {
    fresh_ = false;
    return clearCode_;
  }
  // 2.
  if (bitPosition_ + codeWidth_ >= bitLimit_) {
    // 2.1
    if (dataEnded_) {
      if (bitPosition_ >= bitLimit_)
        Report("Decoder bit buffer under-run");
      return -1;
    }
    // 2.2: before the first sub-block there is nothing to carry (and the
    // carried bytes are never read then: the bit position moves past them).
    if (bitLimit_ >= 16) {
      buffer_[0] = buffer_[bitLimit_ / 8 - 2];
      buffer_[1] = buffer_[bitLimit_ / 8 - 1];
    }
    // 2.3
    std::uint8_t size = 0;
    if (!in_.ReadByte(size))
      return -1;
    // 2.4
    std::int64_t count = size;
    if (size == 0) {
      dataEnded_ = true;
    } else {
      if (count > in_.Remaining()) {
        Report("Premature end of data");
        count = in_.Remaining();
      }
      in_.Read(buffer_ + 2, std::size_t(count));
    }
    // 2.5
    bitPosition_ = bitPosition_ - bitLimit_ + 16;
    bitLimit_ = (2 + count) * 8;
  }
  // 3: bit by bit, least significant first.
  int code = 0;
  for (int i = 0; i < codeWidth_; ++i) {
    const std::int64_t bit = bitPosition_ + i;
    if ((BufferByte(bit / 8) >> (bit % 8)) & 1)
      code |= 1 << i;
  }
  bitPosition_ += codeWidth_;
  return code;
}

} // namespace

std::uint64_t ReferenceDecodeLzwPixels(Stream& in, std::uint8_t* pixels, std::uint32_t width,
                                       std::uint32_t height, bool interlaced,
                                       const LzwDiagnostic& diagnose) {
  // About 100 KiB of tables: keep them off the call stack.
  auto decoder = std::make_unique<ReferenceLzwDecoder>(in, diagnose);
  return decoder->Decode(pixels, width, height, interlaced);
}

} // namespace avuz::test
