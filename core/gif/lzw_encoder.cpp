#include "gif/lzw_encoder.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/lzw_string_table.h"
#include "gif/sub_block_writer.h"

namespace avuz {

namespace {

constexpr int kMaxCodeWidth = 12;
// Codes are assigned up to 4094; the miss after that writes a clear code.
constexpr int kLastCodeToAssign = 4094;

// Pixels parsed before the parse chooses again between branching and
// selecting.
constexpr std::size_t kStretch = 2048;

// How far back from the longest match the flexible parse looks for a
// shorter string that lets the next one reach further.
constexpr std::size_t kShorterStrings = 4;

// One per thread, reused by every frame.
LzwStringTable& StringTable() {
  thread_local LzwStringTable table;
  return table;
}

// Calls visit(row) for each row in the order it is written.
template <typename Visit>
void ForEachWrittenRow(std::uint32_t width, std::uint32_t height, bool interlaced, Visit visit) {
  if (width == 0)
    return;
  if (!interlaced) {
    for (std::uint64_t row = 0; row < height; ++row)
      visit(row);
    return;
  }
  // Rows 0, 8, 16, ...; 4, 12, ...; 2, 6, ...; 1, 3, ...: a pass whose first
  // row is past the last one is skipped, so heights 2 to 4 lose no row.
  static constexpr std::uint32_t kStart[4] = {0, 4, 2, 1};
  static constexpr std::uint32_t kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (std::uint64_t row = kStart[pass]; row < height; row += kStep[pass])
      visit(row);
}

// Codes waiting to be packed into bytes, each with its width in the top
// four bits. Packing a few thousand at once keeps the parse free of the
// bit-level work and its unpredictable branches.
class PendingCodes {
public:
  explicit PendingCodes(TGIFWriter& writer) : writer_(writer) {}

  void Add(int code, int width) { AddIf(true, code, width); }
  void AddIf(bool add, int code, int width) {
    codes_[count_] = std::uint16_t(code | width << 12);
    count_ += add;
    if (count_ == kCapacity) [[unlikely]]
      Pack();
  }
  // Writes the whole bytes of the codes so far; up to seven bits wait for
  // the next code.
  void Pack();
  // After the last code: the last byte is padded with zero bits.
  void Finish() {
    Pack();
    if (bits_ > 0)
      writer_.WriteByte(std::uint8_t(bucket_));
    bucket_ = 0;
    bits_ = 0;
  }

private:
  static constexpr std::size_t kCapacity = 4096;

  TGIFWriter& writer_;
  std::uint16_t codes_[kCapacity];
  std::size_t count_ = 0;
  std::uint64_t bucket_ = 0;
  int bits_ = 0;
};

void PendingCodes::Pack() {
  // Twelve bits at most per code, and eight spare bytes for the last store.
  std::uint8_t bytes[kCapacity * 12 / 8 + 16];
  std::uint8_t* end = bytes;
  std::uint64_t bucket = bucket_;
  int bits = bits_;
  for (std::size_t i = 0; i < count_; ++i) {
    bucket |= std::uint64_t(codes_[i] & 0xFFF) << bits;
    bits += codes_[i] >> 12;
    std::memcpy(end, &bucket, 8); // little-endian: the low bits first
    const int whole = bits >> 3;
    end += whole;
    bucket >>= 8 * whole;
    bits &= 7;
  }
  count_ = 0;
  bucket_ = bucket;
  bits_ = bits;
  writer_.Write(bytes, std::size_t(end - bytes));
}

// TGIFEncoder and TLZWEncoder in one class: the code output with
// its width rules, the pixel walk, and the string table.
class TLZWEncoder {
public:
  TLZWEncoder(TGIFWriter& writer, int initialCodeSize, int colorLimit)
      : pending_(writer), colorLimit_(colorLimit), initialCodeSize_(initialCodeSize),
        codeWidth_(initialCodeSize + 1), maxCode_((1 << codeWidth_) - 1),
        clearCode_(1 << initialCodeSize), endCode_(clearCode_ + 1), nextCode_(clearCode_ + 2) {}

  void Compress(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                bool interlaced);
  // pixels in the order they are written (interlaced rows already in pass
  // order).
  void CompressFlexibly(const std::uint8_t* pixels, std::size_t count);
  inline void Output(int code);
  // The codes so far reach the writer in whole bytes, as when a bad pixel
  // stops the encoding.
  void PackPending() { pending_.Pack(); }

  int EndCode() const { return endCode_; }

private:
  std::uint8_t Checked(std::uint8_t pixel) const {
    if (pixel >= colorLimit_) [[unlikely]]
      throw GIFException("Color not in color table");
    return pixel;
  }
  void GrowCodeWidth() {
    ++codeWidth_;
    maxCode_ = codeWidth_ == kMaxCodeWidth ? 4096 : (1 << codeWidth_) - 1;
  }
  void Clear() {
    clearPending_ = true;
    Output(clearCode_);
    table_.Reset();
    nextCode_ = clearCode_ + 2;
  }
  // One contiguous run of the pixel walk, in stretches parsed one of two
  // ways, the same codes either way.
  void CompressRun(const std::uint8_t* pixels, std::size_t count);
  // Branches on whether the string goes on: fastest where that is
  // predictable (long strings, or nearly none). Both return how many strings
  // ended.
  std::size_t ParseBranching(const std::uint8_t* pixels, std::size_t count);
  // Selects instead of branching, adding to the table without asking first.
  std::size_t ParseSelecting(const std::uint8_t* pixels, std::size_t count);

  PendingCodes pending_;
  const int colorLimit_;
  const int initialCodeSize_;
  int codeWidth_;
  int maxCode_;
  const int clearCode_;
  const int endCode_;
  bool clearPending_ = false;
  int nextCode_;
  int prefix_ = -1; // the code of the current string; -1 before the first pixel
  bool selecting_ = false;
  LzwStringTable& table_ = StringTable();
};

void TLZWEncoder::Output(int code) {
  pending_.Add(code, codeWidth_);
  if (code == endCode_) [[unlikely]]
    pending_.Finish();
  // After the code: this is why the width grows one code after the entry
  // that needs it (and returns to its start after a clear code).
  if (clearPending_) {
    codeWidth_ = initialCodeSize_ + 1;
    maxCode_ = (1 << codeWidth_) - 1;
    clearPending_ = false;
  } else if (nextCode_ > maxCode_) [[unlikely]] {
    GrowCodeWidth();
  }
}

void TLZWEncoder::Compress(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                           bool interlaced) {
  Clear();
  if (!interlaced)
    CompressRun(pixels, std::size_t(width) * height);
  else
    ForEachWrittenRow(width, height, true, [&](std::uint64_t row) { CompressRun(pixels + row * width, width); });
  Output(prefix_);
}

void TLZWEncoder::CompressRun(const std::uint8_t* pixels, std::size_t count) {
  if (count == 0)
    return;
  std::size_t i = 0;
  if (prefix_ < 0)
    prefix_ = Checked(pixels[i++]);
  while (i < count) {
    const std::size_t length = std::min(count - i, kStretch);
    const std::size_t ended = selecting_ ? ParseSelecting(pixels + i, length) : ParseBranching(pixels + i, length);
    // Where strings ended at between one pixel in eight and five in eight,
    // whether the next one ends is a guess a branch too often gets wrong.
    selecting_ = ended * 8 > length && ended * 8 < length * 5;
    i += length;
  }
}

std::size_t TLZWEncoder::ParseBranching(const std::uint8_t* pixels, std::size_t count) {
  int prefix = prefix_;
  std::size_t ended = 0;
  LzwStringTable& table = table_;
  for (std::size_t i = 0; i < count; ++i) {
    const int c = Checked(pixels[i]);
    if (const int code = table.Child(prefix, c)) {
      prefix = code;
      continue;
    }
    Output(prefix); // before the entry counts: the width grows one code late
    ++ended;
    if (nextCode_ <= kLastCodeToAssign) {
      table.Add(prefix, c, nextCode_);
      ++nextCode_;
    } else {
      Clear();
    }
    prefix = c;
  }
  prefix_ = prefix;
  return ended;
}

std::size_t TLZWEncoder::ParseSelecting(const std::uint8_t* pixels, std::size_t count) {
  int prefix = prefix_;
  std::size_t ended = 0;
  LzwStringTable& table = table_;
  for (std::size_t i = 0; i < count; ++i) {
    const int c = Checked(pixels[i]);
    const int code = table.ChildOrAdd(prefix, c, nextCode_);
    const bool ends = code == 0;
    pending_.AddIf(ends, prefix, codeWidth_);
    if (ends && nextCode_ > maxCode_) [[unlikely]]
      GrowCodeWidth(); // as Output does after the code
    nextCode_ += ends;
    ended += ends;
    prefix = ends ? c : code;
    // The string after the last code to assign took one more: instead of
    // it the table starts again, and the reset takes that entry too.
    if (nextCode_ > kLastCodeToAssign + 1) [[unlikely]]
      Clear();
  }
  prefix_ = prefix;
  return ended;
}

void TLZWEncoder::CompressFlexibly(const std::uint8_t* pixels, std::size_t count) {
  LzwStringTable& table = table_;
  const int colorLimit = colorLimit_;
  for (std::size_t i = 0; i < count; ++i)
    if (pixels[i] >= colorLimit)
      throw GIFException("Color not in color table");
  // The longest string from a pixel that the table knows, and its code. A
  // walk kept from before goes on from where it ended: the table has only
  // grown since.
  struct Walk {
    std::size_t length = 0;
    int code = 0;
  };
  auto extend = [&](std::size_t at, Walk& walk) {
    if (walk.length == 0)
      walk = {1, pixels[at]};
    while (at + walk.length < count)
      if (const int next = table.Child(walk.code, pixels[at + walk.length])) {
        walk.code = next;
        ++walk.length;
      } else {
        break;
      }
  };
  Walk path, after;
  Clear();
  std::size_t i = 0;
  while (i < count) {
    extend(i, path);
    const std::size_t longest = path.length;
    std::size_t length = longest;
    after = {};
    if (i + longest < count && longest > 1) {
      // A shorter string wins only where the next one then reaches further.
      extend(i + longest, after);
      std::size_t bestReach = longest + after.length;
      const std::size_t shortest = longest > kShorterStrings ? longest - kShorterStrings : 1;
      for (std::size_t l = longest - 1; l >= shortest; --l) {
        Walk trial;
        extend(i + l, trial);
        if (const std::size_t reach = l + trial.length; reach > bestReach) {
          bestReach = reach;
          length = l;
          after = trial;
        }
      }
    }
    int code = path.code;
    if (length < longest) {
      code = pixels[i];
      for (std::size_t k = 1; k < length; ++k)
        code = table.Child(code, pixels[i + k]);
    }
    Output(code);
    i += length;
    if (i == count)
      break;
    path = after;
    // The decoder adds the string and the next pixel, even where a shorter
    // choice makes that a string it knows already.
    if (nextCode_ <= kLastCodeToAssign) {
      if (length == longest)
        table.Add(code, pixels[i], nextCode_);
      ++nextCode_;
    } else {
      Clear();
      path = {};
    }
  }
}

// ordered: the pixels in the order they are written, for the flexible parse;
// null for the standard one.
void Encode(Stream& out, int initialCodeSize, int colorLimit, const std::uint8_t* pixels, std::uint32_t width,
            std::uint32_t height, bool interlaced, const std::vector<std::uint8_t>* ordered = nullptr) {
  out.WriteByte(std::uint8_t(initialCodeSize));
  {
    TGIFWriter writer(out);
    TLZWEncoder encoder(writer, initialCodeSize, colorLimit);
    if (pixels != nullptr && width > 0 && height > 0) {
      try {
        if (ordered)
          encoder.CompressFlexibly(ordered->data(), ordered->size());
        else
          encoder.Compress(pixels, width, height, interlaced);
      } catch (...) {
        // What was encoded before the bad pixel stays in the stream.
        encoder.PackPending();
        throw;
      }
    }
    encoder.Output(encoder.EndCode());
    writer.Close();
  }
  out.WriteByte(0x00);
}

} // namespace

int NarrowedCodeSize(int initialCodeSize, int highest) {
  return std::min(initialCodeSize, std::max(2, int(std::bit_width(unsigned(highest)))));
}

void EncodeLzwPixels(Stream& out, int initialCodeSize, int colorLimit, const std::uint8_t* pixels,
                     std::uint32_t width, std::uint32_t height, bool interlaced, LzwEncoding encoding) {
  if (initialCodeSize < 2)
    initialCodeSize = 2;
  // Codes are at most 12 bits wide; the clear code needs one more bit.
  if (initialCodeSize > 11)
    throw std::invalid_argument("LZW initial code size above 11");
  if (encoding == LzwEncoding::Standard) {
    Encode(out, initialCodeSize, colorLimit, pixels, width, height, interlaced);
    return;
  }
  std::vector<std::uint8_t> ordered;
  if (pixels != nullptr) {
    ordered.reserve(std::size_t(width) * height);
    ForEachWrittenRow(width, height, interlaced, [&](std::uint64_t row) {
      ordered.insert(ordered.end(), pixels + row * width, pixels + (row + 1) * width);
    });
  }
  // The code size need only hold the pixels, not the whole table: narrower
  // codes, and more of the 4096 for strings.
  const int highest = ordered.empty() ? 0 : *std::max_element(ordered.begin(), ordered.end());
  if (highest < colorLimit)
    initialCodeSize = NarrowedCodeSize(initialCodeSize, highest);
  MemoryStream greedy, flexible;
  Encode(greedy, initialCodeSize, colorLimit, pixels, width, height, interlaced);
  Encode(flexible, initialCodeSize, colorLimit, pixels, width, height, interlaced, &ordered);
  const MemoryStream& best = flexible.Bytes().size() < greedy.Bytes().size() ? flexible : greedy;
  out.Write(best.Bytes().data(), best.Bytes().size());
}

} // namespace avuz
