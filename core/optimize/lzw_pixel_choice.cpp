#include "optimize/lzw_pixel_choice.h"

#include <algorithm>

#include "gif/lzw_string_table.h"

namespace avuz {

namespace {

constexpr int kMaxCodeWidth = 12;
// As the standard encoder: codes up to 4094, the miss after that clears.
constexpr int kLastCodeToAssign = 4094;
// How far a choice looks ahead along the string table.
constexpr int kLookahead = 8;

LzwStringTable& Table() {
  thread_local LzwStringTable table;
  return table;
}

// Counts the bits of the codes with the standard encoder's width rules.
class CodeBits {
public:
  explicit CodeBits(int initialCodeSize) : initialWidth_(initialCodeSize + 1) { ResetWidth(); }

  // nextCode: the code the table assigns next (the width grows one code late).
  void Output(int nextCode) {
    bits_ += std::size_t(width_);
    if (nextCode > maxCode_ && width_ < kMaxCodeWidth) {
      ++width_;
      maxCode_ = width_ == kMaxCodeWidth ? 4096 : (1 << width_) - 1;
    }
  }
  void OutputClear() {
    bits_ += std::size_t(width_);
    ResetWidth();
  }
  std::size_t Bits() const { return bits_; }

private:
  void ResetWidth() {
    width_ = initialWidth_;
    maxCode_ = (1 << width_) - 1;
  }

  const int initialWidth_;
  int width_ = 0;
  int maxCode_ = 0;
  std::size_t bits_ = 0;
};

// The standard encoder's string table and code widths, as far as the size
// of what it writes: the strings' ends, the clear codes, the framing.
class SizeCounter {
public:
  explicit SizeCounter(int initialCodeSize)
      : table_(Table()), bits_(initialCodeSize), clearCode_(1 << initialCodeSize), nextCode_(clearCode_ + 2) {
    table_.Reset();
    bits_.OutputClear();
  }

  LzwStringTable& StringTable() { return table_; }

  // The string prefix ends where pixel starts the next one.
  void EndString(int prefix, int pixel) {
    if (nextCode_ <= kLastCodeToAssign) {
      table_.Add(prefix, pixel, nextCode_);
      bits_.Output(nextCode_);
      ++nextCode_;
    } else {
      bits_.Output(nextCode_);
      bits_.OutputClear();
      table_.Reset();
      nextCode_ = clearCode_ + 2;
    }
  }

  // The bytes of the encoded data as written, the last string (if any
  // pixel started one) and the end code included.
  std::size_t Finish(bool lastString) {
    if (lastString)
      bits_.Output(nextCode_);
    bits_.Output(nextCode_); // the end code
    const std::size_t bytes = (bits_.Bits() + 7) / 8;
    // The code size byte, a size byte per sub-block of 255, the terminator.
    return 1 + bytes + (bytes + 254) / 255 + 1;
  }

private:
  LzwStringTable& table_;
  CodeBits bits_;
  const int clearCode_;
  int nextCode_;
};

// How many pixels from start on (up to end) extend the string code, taking
// any option that the table knows.
int Reach(LzwStringTable& table, const PixelOptions* options, int code, std::size_t start, std::size_t end) {
  int reach = 0;
  for (std::size_t i = start; i < end && reach < kLookahead; ++i) {
    const PixelOptions& pixel = options[i];
    int next = 0;
    for (int o = 0; o < pixel.count && !next; ++o)
      next = table.Child(code, pixel.index[o]);
    if (!next)
      break;
    code = next;
    ++reach;
  }
  return reach;
}

} // namespace

std::vector<int> EncodedRowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y)
      rows.push_back(y);
    return rows;
  }
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass])
      rows.push_back(y);
  return rows;
}

std::size_t ChoosePixelsForLzw(const std::vector<PixelOptions>& options, int initialCodeSize,
                               std::vector<std::uint8_t>& pixels, int preferred) {
  pixels.resize(options.size());
  // Raw pointers and a fixed count: the byte stores into the choice may
  // alias anything, and would make every vector access reload its bounds.
  const PixelOptions* const option = options.data();
  const std::size_t count = options.size();
  std::uint8_t* const chosen = pixels.data();
  SizeCounter counter(std::max(initialCodeSize, 2));
  LzwStringTable& table = counter.StringTable();

  // Among options that reach equally far: the previous pixel's value, which
  // makes runs, then the preferred one.
  auto rank = [&](std::size_t i, int value, int reach) {
    return reach * 4 + (i > 0 && chosen[i - 1] == value ? 2 : 0) + (value == preferred ? 1 : 0);
  };
  // The option that starts the longest string (roots always exist).
  auto startString = [&](std::size_t i) {
    const PixelOptions& pixel = option[i];
    int best = pixel.index[0], bestRank = -1;
    for (int o = 0; o < pixel.count && pixel.count > 1; ++o) {
      const int value = pixel.index[o];
      const int r = rank(i, value, Reach(table, option, value, i + 1, count));
      if (r > bestRank) {
        best = value;
        bestRank = r;
      }
    }
    chosen[i] = std::uint8_t(best);
    return best;
  };

  if (count > 0) {
    int prefix = startString(0);
    for (std::size_t i = 1; i < count; ++i) {
      const PixelOptions& pixel = option[i];
      int code = 0, value = 0;
      if (pixel.count == 1) {
        value = pixel.index[0];
        code = table.Child(prefix, value);
      } else {
        int children[3], continuing = 0;
        for (int o = 0; o < pixel.count; ++o) {
          children[o] = table.Child(prefix, pixel.index[o]);
          if (children[o]) {
            ++continuing;
            code = children[o];
            value = pixel.index[o];
          }
        }
        // Only where several options go on does it matter how far.
        if (continuing > 1) {
          int bestRank = -1;
          for (int o = 0; o < pixel.count; ++o) {
            if (!children[o])
              continue;
            const int r = rank(i, pixel.index[o], Reach(table, option, children[o], i + 1, count));
            if (r > bestRank) {
              bestRank = r;
              code = children[o];
              value = pixel.index[o];
            }
          }
        }
      }
      if (code) {
        chosen[i] = std::uint8_t(value);
        prefix = code;
        continue;
      }
      const int start = startString(i);
      counter.EndString(prefix, start);
      prefix = start;
    }
  }
  return counter.Finish(count > 0);
}

// Counted here rather than written by the encoder into a CountingStream:
// packing codes the size never needs cost the optimizer 5 % of its time.
std::size_t StandardLzwSize(const std::uint8_t* pixels, std::size_t count, int initialCodeSize) {
  SizeCounter counter(std::max(initialCodeSize, 2));
  LzwStringTable& table = counter.StringTable();
  if (count > 0) {
    int prefix = pixels[0];
    for (std::size_t i = 1; i < count; ++i) {
      if (const int code = table.Child(prefix, pixels[i])) {
        prefix = code;
        continue;
      }
      counter.EndString(prefix, pixels[i]);
      prefix = pixels[i];
    }
  }
  return counter.Finish(count > 0);
}

} // namespace avuz
