#include "gif/lzw_encoder.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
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

// TGIFEncoder and TLZWEncoder in one class: the code output with
// its width rules, the pixel walk, and the string table.
class TLZWEncoder {
public:
  TLZWEncoder(TGIFWriter& writer, int initialCodeSize, int colorLimit)
      : writer_(writer), colorLimit_(colorLimit), initialCodeSize_(initialCodeSize),
        codeWidth_(initialCodeSize + 1), maxCode_((1 << codeWidth_) - 1),
        clearCode_(1 << initialCodeSize), endCode_(clearCode_ + 1), nextCode_(clearCode_ + 2) {}

  void Compress(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                bool interlaced);
  // pixels in the order they are written (interlaced rows already in pass
  // order).
  void CompressFlexibly(const std::uint8_t* pixels, std::size_t count);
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
  LzwStringTable& table_ = StringTable();
};

void TLZWEncoder::Output(int code) {
  bucket_ |= std::uint32_t(code) << bitsInBucket_;
  bitsInBucket_ += codeWidth_;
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
    if (nextCode_ <= kLastCodeToAssign) {
      table.Add(prefix, c, nextCode_);
      ++nextCode_;
    } else {
      Clear();
    }
    prefix = c;
  }
  prefix_ = prefix;
}

void TLZWEncoder::CompressFlexibly(const std::uint8_t* pixels, std::size_t count) {
  LzwStringTable& table = table_;
  const int colorLimit = colorLimit_;
  for (std::size_t i = 0; i < count; ++i)
    if (pixels[i] >= colorLimit)
      throw GIFException("Color not in color table");
  // The pixels the longest known string from at covers.
  auto matchLength = [&](std::size_t at) {
    int code = pixels[at];
    std::size_t length = 1;
    while (at + length < count)
      if (const int next = table.Child(code, pixels[at + length])) {
        code = next;
        ++length;
      } else {
        break;
      }
    return length;
  };
  std::vector<int> path; // path[l - 1]: the code of the first l pixels
  Clear();
  std::size_t i = 0;
  while (i < count) {
    path.assign(1, pixels[i]);
    while (i + path.size() < count)
      if (const int next = table.Child(path.back(), pixels[i + path.size()]))
        path.push_back(next);
      else
        break;
    const std::size_t longest = path.size();
    std::size_t length = longest;
    if (i + longest < count && longest > 1) {
      // A shorter string wins only where the next one then reaches further.
      std::size_t bestReach = longest + matchLength(i + longest);
      const std::size_t shortest = longest > kShorterStrings ? longest - kShorterStrings : 1;
      for (std::size_t l = longest - 1; l >= shortest; --l)
        if (const std::size_t reach = l + matchLength(i + l); reach > bestReach) {
          bestReach = reach;
          length = l;
        }
    }
    const int code = path[length - 1];
    Output(code);
    i += length;
    if (i == count)
      break;
    // The decoder adds the string and the next pixel, even where a shorter
    // choice makes that a string it knows already.
    if (nextCode_ <= kLastCodeToAssign) {
      if (length == longest)
        table.Add(code, pixels[i], nextCode_);
      ++nextCode_;
    } else {
      Clear();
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
      if (ordered)
        encoder.CompressFlexibly(ordered->data(), ordered->size());
      else
        encoder.Compress(pixels, width, height, interlaced);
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
