#include "gif/lzw_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/gif_exception.h"
#include "common/stream.h"

// The LZW decoder, exact on every input yet fast on well-formed data.
//
// Two engines share one state (tables, first, old, next free, code width,
// the bit reader with its two carried bytes):
// - the fast path emits whole strings: for every code it remembers where its
//   string was last written and how long it is, so a code is one copy, and a
//   new entry (string(old) + first byte of the current string) is the span
//   starting at old's emission, one byte longer;
// - the exact path is the classic stack machine, one value per call. The fast
//   path hands over to it for the rest of the frame as soon as anything off
//   the well-formed path appears (a code above next free, a code at or above
//   the clear code right after a clear), and the value requested after the
//   frame always goes through it.
// The fast path keeps prefix and suffix of the entries it defines in step,
// but not the reset of the others; the exact path restores them on first use
// (EnsureExactTables). Only the low 8 bits of suffix and first can ever reach
// a pixel, so the fast path keeps just those.

namespace avuz {

namespace {

static_assert(std::endian::native == std::endian::little, "the fast bit reader loads little-endian words");

constexpr int kTableEntries = 4096;
constexpr int kStackEntries = 8192;
// Two carried bytes plus one sub-block; the padding lets the fast reader load
// four bytes at any position below the bit limit.
constexpr int kBufferBytes = 2 + 255;
constexpr int kBufferPadding = 8;
// The fast string copy writes whole 16-byte chunks; it may run up to 15 bytes
// past a string (later strings overwrite them; on exit they get the fill back).
constexpr std::uint32_t kChunk = 16;

std::uint32_t Load32(const std::uint8_t* bytes) {
  std::uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Copies n bytes from src to dst in 16-byte chunks. Needs src + n <= dst
// (bytes below n then never see a chunk's write) and room for the last chunk.
inline void CopyChunks(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; i += kChunk) {
    std::uint8_t chunk[kChunk];
    std::memcpy(chunk, src + i, kChunk);
    std::memcpy(dst + i, chunk, kChunk);
  }
}

// The string of each root code: its low 8 bits (with room for a chunk read).
constexpr std::array<std::uint8_t, kTableEntries + kChunk> kRootValues = [] {
  std::array<std::uint8_t, kTableEntries + kChunk> values{};
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = std::uint8_t(i);
  return values;
}();

// The walk position of each row of an interlaced frame (passes at rows 0, 4,
// 2, 1 with steps 8, 8, 4, 2).
class InterlaceOrder {
public:
  explicit InterlaceOrder(std::uint32_t height)
      : pass1_((height + 7) / 8), pass2_((height + 3) / 8), pass3_((height + 1) / 4) {}
  std::uint32_t WalkIndex(std::uint32_t row) const {
    if (row % 8 == 0)
      return row / 8;
    if (row % 8 == 4)
      return pass1_ + row / 8;
    if (row % 4 == 2)
      return pass1_ + pass2_ + row / 4;
    return pass1_ + pass2_ + pass3_ + row / 2;
  }

private:
  std::uint32_t pass1_, pass2_, pass3_;
};

// Moves rows decoded in interlace walk order to their places, in place: one
// row of scratch and one bit per row.
void MoveInterlacedRows(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height < 3) // heights 1 and 2 walk in plain order
    return;
  const InterlaceOrder order(height);
  std::vector<std::uint8_t> scratch(width);
  std::vector<bool> placed(height);
  auto row = [&](std::uint32_t index) { return pixels + std::uint64_t(index) * width; };
  for (std::uint32_t start = 0; start < height; ++start) {
    if (placed[start])
      continue;
    placed[start] = true;
    std::uint32_t source = order.WalkIndex(start);
    if (source == start)
      continue;
    std::memcpy(scratch.data(), row(start), width);
    std::uint32_t target = start;
    while (source != start) {
      std::memcpy(row(target), row(source), width);
      target = source;
      placed[target] = true;
      source = order.WalkIndex(target);
    }
    std::memcpy(row(target), scratch.data(), width);
  }
}

class LzwDecoder {
public:
  LzwDecoder(Stream& in, const LzwDiagnostic& diagnose) : in_(in), diagnose_(diagnose) {}

  std::uint64_t Decode(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                       bool interlaced, std::uint64_t* reachedBeforeFailure);

private:
  enum class FastExit { Full, ValueEnded, Fallback };

  FastExit FastFill(std::uint8_t* end, std::uint8_t*& cursor, bool& cut);
  int NextValue();
  int NextCode();
  int GatherCode();
  void ResetTable();
  void EnsureExactTables();
  void SkipDataSubBlocks();
  void SkipDataPastTheFrame();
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
  int first_ = 0; // low 8 bits are what matters (see the top of the file)
  int old_ = 0;
  bool exactTables_ = false;
  int stackCount_ = 0;
  std::int64_t bitPosition_ = 0;
  std::int64_t bitLimit_ = 0;
  bool dataEnded_ = false;
  bool fresh_ = true;
  // Where each code's string is (roots: kRootValues; entries: where the
  // fast path wrote it) and its length (0 for the clear and end codes);
  // meaningful for the fast path only.
  const std::uint8_t* stringPointer_[kTableEntries];
  std::uint16_t stringLength_[kTableEntries];
  std::uint16_t prefix_[kTableEntries];
  std::uint8_t suffix_[kTableEntries];
  std::uint8_t stack_[kStackEntries];
  // Zero at the start: after a short or empty sub-block the reader gathers
  // stale bytes (or never-written ones) from here, as the exact reader must.
  std::uint8_t buffer_[kBufferBytes + kBufferPadding] = {};
};

std::uint64_t LzwDecoder::Decode(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                 bool interlaced, std::uint64_t* reachedBeforeFailure) {
  std::uint8_t sizeByte = 0;
  if (!in_.ReadByte(sizeByte))
    return 0;
  codeSize_ = sizeByte;
  // Refused before any table access: from 12 up the clear code and the codes
  // would address entries past the 4096-entry tables.
  if (codeSize_ >= 12) {
    Report("Invalid LZW code size");
    SkipDataSubBlocks();
    return 0;
  }
  clearCode_ = 1 << codeSize_;
  endCode_ = clearCode_ + 1;
  codeWidth_ = codeSize_ + 1;
  widthThreshold_ = 2 * clearCode_;
  nextFree_ = clearCode_ + 2;

  const std::uint64_t total = std::uint64_t(width) * height;
  std::uint8_t* const end = pixels + total;
  const std::uint8_t fill = total > 0 ? pixels[total - 1] : 0;
  std::uint8_t* cursor = pixels;
  bool cut = false; // the last string did not fit: its rest is "on the stack"

  // Chunk copies may leave bytes past the cursor; they get the fill value back.
  auto restoreFill = [&] {
    if (cursor < end)
      std::memset(cursor, fill, std::size_t(std::min<std::uint64_t>(kChunk, end - cursor)));
  };
  try {
    try {
      for (int code = 0; code < clearCode_; ++code) {
        stringPointer_[code] = kRootValues.data() + code;
        stringLength_[code] = 1;
      }
      stringLength_[clearCode_] = 0;
      stringLength_[endCode_] = 0;
      const FastExit exit = FastFill(end, cursor, cut);
      restoreFill();
      if (exit == FastExit::Fallback) {
        while (cursor < end) {
          const int value = NextValue();
          if (value < 0)
            break;
          *cursor++ = std::uint8_t(value);
        }
      }
    } catch (...) {
      // One more value "also after a failure"; a failure in it replaces the
      // first, as the exact algorithm does.
      if (!cut)
        NextValue();
      throw;
    }
    // The value requested after the frame and discarded: with values still
    // pending (a cut string or the exact path's stack) nothing is read.
    if (!cut)
      NextValue();
    if (!dataEnded_)
      SkipDataPastTheFrame();
  } catch (...) {
    restoreFill();
    if (interlaced)
      MoveInterlacedRows(pixels, width, height);
    if (reachedBeforeFailure)
      *reachedBeforeFailure = std::uint64_t(cursor - pixels);
    throw;
  }
  restoreFill();
  if (interlaced)
    MoveInterlacedRows(pixels, width, height);
  return std::uint64_t(cursor - pixels);
}

LzwDecoder::FastExit LzwDecoder::FastFill(std::uint8_t* const end, std::uint8_t*& cursorOut, bool& cut) {
  // Everything the loop changes lives in locals (kept in registers) and is
  // written back before anything that may throw or that the exact path
  // continues from.
  const int clear = clearCode_;
  int width = codeWidth_;
  std::uint32_t mask = (1u << width) - 1;
  int threshold = widthThreshold_;
  int nextFree = nextFree_;
  std::uint8_t first = std::uint8_t(first_);
  int old = old_;
  const std::uint8_t* previous = nullptr; // where old's string was written
  std::uint32_t previousLength = 0;       // and its length
  std::int64_t bitPosition = bitPosition_;
  std::int64_t bitLimit = bitLimit_;
  std::uint8_t* cursor = cursorOut;
  const std::uint8_t** const pointers = stringPointer_;
  std::uint16_t* const lengths = stringLength_;

#define AVUZ_LZW_STORE()                                                                                \
  do {                                                                                                 \
    codeWidth_ = width;                                                                                \
    widthThreshold_ = threshold;                                                                       \
    nextFree_ = nextFree;                                                                              \
    first_ = first;                                                                                    \
    old_ = old;                                                                                        \
    bitPosition_ = bitPosition;                                                                        \
    bitLimit_ = bitLimit;                                                                              \
    cursorOut = cursor;                                                                                \
  } while (false)
#define AVUZ_LZW_READ_CODE(code)                                                                        \
  do {                                                                                                 \
    if (bitPosition + width < bitLimit) [[likely]] {                                                   \
      code = int((Load32(buffer_ + (bitPosition >> 3)) >> (bitPosition & 7)) & mask);                  \
      bitPosition += width;                                                                            \
    } else {                                                                                           \
      AVUZ_LZW_STORE();                                                                                \
      code = NextCode(); /* refills, reports, or answers the first request */                         \
      bitPosition = bitPosition_;                                                                      \
      bitLimit = bitLimit_;                                                                            \
    }                                                                                                  \
  } while (false)

  FastExit exit = FastExit::Full;
  while (cursor < end) {
    int code;
    AVUZ_LZW_READ_CODE(code);
    const std::size_t room = std::size_t(end - cursor);
    std::uint32_t length;
    bool fallback = false;

    if (unsigned(code) < unsigned(nextFree)) {
      length = lengths[code];
      if (length != 0) [[likely]] {
        // A root or a defined entry: copy its string from where it is.
        const std::uint8_t* source = pointers[code];
        first = *source;
        if (length + kChunk - 1 <= room) [[likely]] {
          CopyChunks(cursor, source, length);
        } else {
          const std::uint32_t fits = std::uint32_t(std::min<std::size_t>(length, room));
          for (std::uint32_t i = 0; i < fits; ++i)
            cursor[i] = source[i];
        }
      } else if (code == clear) {
        // The table's reset; entries other than those the fast path
        // defines are restored when the exact path needs them.
        width = codeSize_ + 1;
        mask = (1u << width) - 1;
        threshold = 2 * clear;
        nextFree = clear + 2;
        exactTables_ = false;
        do
          AVUZ_LZW_READ_CODE(code);
        while (code == clear);
        first = std::uint8_t(code);
        old = code;
        if (code < 0) {
          exit = FastExit::ValueEnded;
          break;
        }
        // Returned as a pixel whatever it is; one at or above the clear
        // code becomes old, which only the exact path can follow.
        previous = cursor;
        previousLength = 1;
        *cursor++ = std::uint8_t(code);
        if (code >= clear) {
          exit = FastExit::Fallback;
          break;
        }
        continue;
      } else {
        // The end code: the rest of the data is skipped.
        AVUZ_LZW_STORE();
        if (!dataEnded_)
          SkipDataSubBlocks();
        exit = FastExit::ValueEnded;
        break;
      }
    } else if (code >= 0) {
      // Not yet defined: string(old) followed by its first value. A code
      // past next free decodes the same but becomes old itself, which the
      // fast path cannot follow.
      fallback = code > nextFree;
      length = previousLength + 1;
      if (length + kChunk - 1 <= room) [[likely]] {
        CopyChunks(cursor, previous, previousLength);
        cursor[previousLength] = first;
      } else {
        const std::uint32_t fits = std::uint32_t(std::min<std::size_t>(length, room));
        for (std::uint32_t i = 0; i < fits; ++i)
          cursor[i] = i < previousLength ? previous[i] : first;
      }
    } else {
      // The data has run out.
      exit = FastExit::ValueEnded;
      break;
    }

    if (nextFree < kTableEntries) {
      prefix_[nextFree] = std::uint16_t(old);
      suffix_[nextFree] = first;
      pointers[nextFree] = previous;
      lengths[nextFree] = std::uint16_t(previousLength + 1);
      ++nextFree;
      if (nextFree >= threshold && threshold < kTableEntries) {
        threshold *= 2;
        ++width;
        mask = (1u << width) - 1;
      }
    }
    old = code;
    previous = cursor;
    previousLength = length;
    if (length > room) {
      cut = true;
      cursor = end;
      break;
    }
    cursor += length;
    if (fallback) {
      exit = FastExit::Fallback;
      break;
    }
  }
  AVUZ_LZW_STORE();
  return exit;
#undef AVUZ_LZW_READ_CODE
#undef AVUZ_LZW_STORE
}

void LzwDecoder::EnsureExactTables() {
  if (exactTables_)
    return;
  // What a reset leaves, except the entries defined since (kept in step).
  for (int i = 0; i < clearCode_; ++i) {
    prefix_[i] = 0;
    suffix_[i] = std::uint8_t(i);
  }
  std::memset(prefix_ + clearCode_, 0, 2 * sizeof prefix_[0]);
  std::memset(suffix_ + clearCode_, 0, 2);
  std::memset(prefix_ + nextFree_, 0, (kTableEntries - nextFree_) * sizeof prefix_[0]);
  std::memset(suffix_ + nextFree_, 0, kTableEntries - nextFree_);
  exactTables_ = true;
}

void LzwDecoder::ResetTable() {
  codeWidth_ = codeSize_ + 1;
  widthThreshold_ = 2 * clearCode_;
  nextFree_ = clearCode_ + 2;
  exactTables_ = false;
  EnsureExactTables();
  stackCount_ = 0;
}

void LzwDecoder::SkipDataSubBlocks() {
  std::uint8_t size = 0;
  while (in_.ReadByte(size) && size != 0)
    in_.Skip(size);
  // Past the terminator lies the next block: a later request must not read
  // it as data (an early end code is followed by one more request).
  dataEnded_ = true;
}

// Codes beyond a full frame are not pixels, and left unread they would be
// taken for the blocks after the image: browsers skip them, and so do we.
void LzwDecoder::SkipDataPastTheFrame() {
  std::uint8_t size = 0;
  bool skipped = false;
  while (in_.ReadByte(size) && size != 0) {
    in_.Skip(size);
    skipped = true;
  }
  dataEnded_ = true;
  if (skipped)
    Report("Image data goes on past the frame: the rest is skipped");
}

// "Next value": one pixel value per call.
int LzwDecoder::NextValue() {
  if (stackCount_ > 0)
    return stack_[--stackCount_];
  int code = NextCode();
  if (code < 0)
    return code;
  if (code == clearCode_) {
    ResetTable();
    do
      code = NextCode();
    while (code == clearCode_);
    first_ = code;
    old_ = code;
    return code;
  }
  if (code == endCode_) {
    if (!dataEnded_)
      SkipDataSubBlocks();
    return -2;
  }
  EnsureExactTables();
  const int thisCode = code;
  if (code >= nextFree_) {
    stack_[stackCount_++] = std::uint8_t(first_);
    code = old_;
  }
  // The stack starts this step empty; an acyclic chain visits each entry at
  // most once, so a longer one is a cycle and the 8192 entries never overflow.
  int chain = 0;
  while (code >= clearCode_) {
    stack_[stackCount_++] = suffix_[code];
    if (prefix_[code] == code || ++chain > kTableEntries)
      throw GIFException("Circular decoder table entry");
    code = prefix_[code];
  }
  first_ = suffix_[code];
  stack_[stackCount_++] = std::uint8_t(first_);
  if (nextFree_ <= 4095) {
    prefix_[nextFree_] = std::uint16_t(old_);
    suffix_[nextFree_] = std::uint8_t(first_);
    ++nextFree_;
    if (nextFree_ >= widthThreshold_ && widthThreshold_ <= 4095) {
      widthThreshold_ *= 2;
      ++codeWidth_;
    }
  }
  old_ = thisCode;
  return stack_[--stackCount_];
}

// "Next code", with refills one sub-block at a time.
int LzwDecoder::NextCode() {
  if (fresh_) {
    fresh_ = false;
    return clearCode_;
  }
  if (bitPosition_ + codeWidth_ >= bitLimit_) {
    if (dataEnded_) {
      if (bitPosition_ >= bitLimit_)
        Report("Decoder bit buffer under-run");
      return -1;
    }
    // Before the first sub-block there is nothing to carry (and the carried
    // bytes are not read then: the bit position moves past them).
    if (bitLimit_ >= 16) {
      buffer_[0] = buffer_[bitLimit_ / 8 - 2];
      buffer_[1] = buffer_[bitLimit_ / 8 - 1];
    }
    std::uint8_t size = 0;
    if (!in_.ReadByte(size))
      return -1;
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
    bitPosition_ = bitPosition_ - bitLimit_ + 16;
    bitLimit_ = (2 + count) * 8;
  }
  return GatherCode();
}

int LzwDecoder::GatherCode() {
  const std::int64_t byte = bitPosition_ >> 3;
  std::uint32_t bits;
  if (byte + 3 <= kBufferBytes) {
    bits = Load32(buffer_ + byte);
  } else {
    // A refill that brought fewer bits than the code needs lets the position
    // drift (1-byte sub-blocks with codes over 8 bits); past the buffer the
    // bits read as zero.
    bits = 0;
    for (int i = 0; i < 3; ++i)
      if (byte + i < kBufferBytes)
        bits |= std::uint32_t(buffer_[byte + i]) << (8 * i);
  }
  bitPosition_ += codeWidth_;
  return int((bits >> ((bitPosition_ - codeWidth_) & 7)) & ((1u << codeWidth_) - 1));
}

} // namespace

std::uint64_t DecodeLzwPixels(Stream& in, std::uint8_t* pixels, std::uint32_t width,
                              std::uint32_t height, bool interlaced, const LzwDiagnostic& diagnose,
                              std::uint64_t& reachedBeforeFailure) {
  // About 40 KiB of state: on the heap, so that painter threads with small
  // stacks can decode too.
  auto decoder = std::make_unique<LzwDecoder>(in, diagnose);
  return decoder->Decode(pixels, width, height, interlaced, &reachedBeforeFailure);
}

std::uint64_t DecodeLzwPixels(Stream& in, std::uint8_t* pixels, std::uint32_t width,
                              std::uint32_t height, bool interlaced, const LzwDiagnostic& diagnose) {
  std::uint64_t reached = 0;
  return DecodeLzwPixels(in, pixels, width, height, interlaced, diagnose, reached);
}

std::uint32_t DecodedRowPosition(std::uint32_t row, std::uint32_t height, bool interlaced) {
  return interlaced ? InterlaceOrder(height).WalkIndex(row) : row;
}

} // namespace avuz
