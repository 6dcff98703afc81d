// The LZW encoder: exact bytes, code widths, clear
// codes, the interlace walk, the sub-block packer and round trips.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/lzw_decoder.h"
#include "gif/lzw_encoder.h"
#include "gif/sub_block_writer.h"
#include "support/expect_gif_error.h"
#include "support/lzw_reference_decoder.h"
#include "support/lzw_test_data.h"

namespace avuz::test {
namespace {

using ByteList = std::vector<std::uint8_t>;

ByteList Encode(int codeSize, int colorLimit, const ByteList& pixels, std::uint32_t width,
                std::uint32_t height, bool interlaced = false, LzwEncoding encoding = LzwEncoding::Standard) {
  MemoryStream out;
  EncodeLzwPixels(out, codeSize, colorLimit, pixels.empty() ? nullptr : pixels.data(), width, height,
                  interlaced, encoding);
  return out.TakeBytes();
}

struct Code {
  int value;
  int width;
  bool operator==(const Code&) const = default;
};

// Reads the codes of well-formed data back with a decoder's width rules
// (widen when next free reaches 2^width, up to 12 bits), checking the
// sub-block layout on the way: sizes 1..255 and one terminator at the end.
std::vector<Code> TraceCodes(const ByteList& bytes) {
  EXPECT_FALSE(bytes.empty());
  const int codeSize = bytes[0];
  std::vector<std::uint8_t> data;
  std::size_t at = 1;
  while (at < bytes.size() && bytes[at] != 0) {
    const std::size_t size = bytes[at];
    data.insert(data.end(), bytes.begin() + std::ptrdiff_t(at + 1), bytes.begin() + std::ptrdiff_t(at + 1 + size));
    at += 1 + size;
  }
  EXPECT_EQ(at + 1, bytes.size()) << "one 0x00 terminator, at the very end";
  const int clear = 1 << codeSize;
  int width = codeSize + 1, nextFree = clear + 2;
  bool afterClear = false;
  std::vector<Code> codes;
  std::size_t bit = 0;
  while (bit + std::size_t(width) <= data.size() * 8) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit)
      code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    codes.push_back({code, width});
    if (code == clear) {
      width = codeSize + 1;
      nextFree = clear + 2;
      afterClear = true;
    } else if (code == clear + 1) {
      break;
    } else if (afterClear) {
      afterClear = false;
    } else if (nextFree <= 4095) {
      ++nextFree;
      if (nextFree >= (1 << width) && width < 12)
        ++width;
    }
  }
  return codes;
}

TEST(LzwEncoder, OnePixelWithTwoColoursIsCodeSizeTwo) {
  // Clear 4, the pixel, end 5, three bits each: 100 001 101 -> 0x4C 0x01.
  EXPECT_EQ(Encode(1, 2, {1}, 1, 1), (ByteList{0x02, 0x02, 0x4C, 0x01, 0x00}));
  EXPECT_EQ(Encode(0, 2, {0}, 1, 1), (ByteList{0x02, 0x02, 0x44, 0x01, 0x00}));
}

TEST(LzwEncoder, NoPixelsWriteOnlyTheEndCode) {
  // Clear is not written either: just end 5 in three bits.
  EXPECT_EQ(Encode(2, 4, {}, 0, 0), (ByteList{0x02, 0x01, 0x05, 0x00}));
  EXPECT_EQ(Encode(8, 256, {1, 2}, 2, 0), (ByteList{0x08, 0x02, 0x01, 0x01, 0x00}));
}

TEST(LzwEncoder, TwoHundredFiftySixColoursStartAtNineBitsAndStayAtTwelveAtMost) {
  std::mt19937 random(7);
  ByteList pixels(300 * 200);
  for (auto& p : pixels)
    p = std::uint8_t(random());
  const ByteList bytes = Encode(8, 256, pixels, 300, 200);
  EXPECT_EQ(bytes[0], 8);
  const std::vector<Code> codes = TraceCodes(bytes);
  ASSERT_GT(codes.size(), 10000u);
  EXPECT_EQ(codes.front(), (Code{256, 9}));
  int widest = 0;
  for (const Code& code : codes)
    widest = std::max(widest, code.width);
  EXPECT_EQ(widest, 12);
  EXPECT_EQ(codes.back().value, 257);
}

TEST(LzwEncoder, ClearCodeFollowsTheMissAfterCode4094) {
  // Noise: every code is a miss after the first few, so the table fills at
  // a steady pace. Codes 258..4094 are assigned by 3837 misses; the miss
  // after them writes its code and then a clear code at 12 bits.
  std::mt19937 random(11);
  ByteList pixels(200 * 200);
  for (auto& p : pixels)
    p = std::uint8_t(random());
  const std::vector<Code> codes = TraceCodes(Encode(8, 256, pixels, 200, 200));
  std::vector<std::size_t> clears;
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (codes[i].value == 256)
      clears.push_back(i);
  ASSERT_GE(clears.size(), 3u);
  EXPECT_EQ(clears[0], 0u);
  for (std::size_t k = 1; k < clears.size(); ++k) {
    EXPECT_EQ(clears[k] - clears[k - 1], 3838u + 1);
    EXPECT_EQ(codes[clears[k]].width, 12);
    EXPECT_EQ(codes[clears[k] + 1].width, 9); // restarts at code size + 1
  }
  // The data still decodes to the pixels.
  ByteList decoded(pixels.size());
  MemoryStream in(Encode(8, 256, pixels, 200, 200));
  EXPECT_EQ(DecodeLzwPixels(in, decoded.data(), 200, 200, false, {}), pixels.size());
  EXPECT_EQ(decoded, pixels);
}

// The rows in the order the encoder writes them: one-pixel rows whose value
// is the row number, read back in code order.
ByteList WrittenRowOrder(std::uint32_t height) {
  ByteList pixels(height);
  for (std::uint32_t y = 0; y < height; ++y)
    pixels[y] = std::uint8_t(y);
  const ByteList bytes = Encode(4, 16, pixels, 1, height, true);
  ByteList order(height);
  MemoryStream in(bytes);
  ReferenceDecodeLzwPixels(in, order.data(), 1, height, false, {});
  return order;
}

TEST(LzwEncoder, InterlacedFramesWriteRowsInPassOrder) {
  EXPECT_EQ(WrittenRowOrder(10), (ByteList{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
  EXPECT_EQ(WrittenRowOrder(3), (ByteList{0, 2, 1}));
  EXPECT_EQ(WrittenRowOrder(2), (ByteList{0, 1}));
  EXPECT_EQ(WrittenRowOrder(4), (ByteList{0, 2, 1, 3}));
  EXPECT_EQ(WrittenRowOrder(5), (ByteList{0, 4, 2, 1, 3}));
  EXPECT_EQ(WrittenRowOrder(1), (ByteList{0}));
}

TEST(LzwEncoder, DataOfExactly255BytesIsOneSubBlockThenTheTerminator) {
  // Grow random frames pixel by pixel until one encodes to 255 data bytes.
  for (int codeSize : {2, 3, 5, 8}) {
    for (unsigned seed = 1; seed < 20; ++seed) {
      std::mt19937 random(seed);
      ByteList pixels;
      for (int n = 1; n < 2000; ++n) {
        pixels.push_back(std::uint8_t(random() % (1u << codeSize)));
        const ByteList bytes = Encode(codeSize, 1 << codeSize, pixels, std::uint32_t(n), 1);
        if (bytes.size() > 260)
          break;
        if (bytes.size() == 258 && bytes[1] == 255) {
          EXPECT_EQ(bytes.back(), 0); // code size, 255 + its size byte, terminator
          EXPECT_EQ(TraceCodes(bytes).back().value, (1 << codeSize) + 1);
          return;
        }
      }
    }
  }
  FAIL() << "no frame encoded to exactly 255 bytes";
}

TEST(LzwEncoder, PixelEqualToTheColourCountFails) {
  MemoryStream out;
  const ByteList pixels{0, 1, 2, 3, 0, 0};
  EXPECT_GIF_ERROR(EncodeLzwPixels(out, 2, 3, pixels.data(), 3, 2, false), "Color not in color table");
  // What was written before stays: the code size byte and the packer's
  // buffered bytes (the clear code and the first codes), no terminator.
  ASSERT_GE(out.Bytes().size(), 1u);
  EXPECT_EQ(out.Bytes()[0], 2);
  EXPECT_THROW(Encode(2, 3, {3}, 1, 1), GIFException); // the first pixel is checked too
  EXPECT_NO_THROW(Encode(2, 4, {3}, 1, 1));
}

TEST(GifWriter, CutsDataIntoSubBlocksOf255AndNeverWritesAnEmptyOne) {
  MemoryStream target;
  {
    TGIFWriter writer(target);
    writer.Write(ByteList(255, 7).data(), 255);
    writer.Write(nullptr, 0);
    writer.Close();
  }
  ASSERT_EQ(target.Bytes().size(), 256u);
  EXPECT_EQ(target.Bytes()[0], 255);

  MemoryStream target2;
  {
    TGIFWriter writer(target2);
    writer.Write(ByteList(300, 1).data(), 300);
    for (int i = 0; i < 300; ++i)
      writer.WriteByte(2);
  } // the rest goes out on destruction
  ASSERT_EQ(target2.Bytes().size(), 600u + 3);
  EXPECT_EQ(target2.Bytes()[0], 255);
  EXPECT_EQ(target2.Bytes()[256], 255);
  EXPECT_EQ(target2.Bytes()[512], 90);
  EXPECT_EQ(target2.Bytes()[256 + 46], 2); // byte 300 of the data
  EXPECT_EQ(target2.Bytes()[256 + 45], 1);

  MemoryStream target3;
  TGIFWriter(target3).Close();
  EXPECT_TRUE(target3.Bytes().empty());

  // One write across a sub-block: what is left after the full one still goes out.
  MemoryStream target4;
  {
    TGIFWriter writer(target4);
    writer.Write(ByteList(300, 3).data(), 300);
    writer.Close();
  }
  ASSERT_EQ(target4.Bytes().size(), 300u + 2);
  EXPECT_EQ(target4.Bytes()[256], 45);
}

TEST(GifWriter, CannotBeReadOrSought) {
  MemoryStream target;
  TGIFWriter writer(target);
  std::uint8_t byte;
  try {
    writer.Read(&byte, 1);
    FAIL();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Invalid stream operation");
  }
  EXPECT_THROW(writer.Seek(0), std::exception);
  EXPECT_THROW(writer.Position(), std::exception);
}

TEST(LzwRoundTrip, RandomFramesComeBackExactly) {
  std::mt19937 random(2024);
  for (int round = 0; round < 300; ++round) {
    const int codeSize = 1 + int(random() % 8);
    const int colors = 1 << codeSize;
    const std::uint32_t width = 1 + random() % (round % 10 == 0 ? 400 : 40);
    const std::uint32_t height = 1 + random() % 40;
    const bool interlaced = random() % 2;
    const ByteList pixels = RandomPixels(random, std::size_t(width) * height, colors);
    const ByteList bytes = Encode(codeSize, colors, pixels, width, height, interlaced);
    ByteList withTrailer = bytes;
    withTrailer.push_back(0x3B);
    const LzwOutcome fast = RunLzwDecoder(DecodeLzwPixels, withTrailer, width, height, interlaced, 0);
    const LzwOutcome reference =
        RunLzwDecoder(ReferenceDecodeLzwPixels, withTrailer, width, height, interlaced, 0);
    ASSERT_EQ(fast.pixels, pixels) << "round " << round;
    ASSERT_EQ(fast, reference) << DescribeDifference(reference, fast);
    EXPECT_EQ(fast.reached, pixels.size());
    EXPECT_EQ(fast.position, std::int64_t(bytes.size()));
    EXPECT_TRUE(fast.reports.empty());
  }
}

// Pixels that the optimizer's encoding packs differently from the standard
// one: few colours on a large table, noise that fills and clears the table,
// repeated strings where a shorter string can pay, interlaced rows.
struct SmallestCase {
  const char* name;
  int codeSize;
  std::uint32_t width, height;
  bool interlaced;
  std::function<std::uint8_t(std::mt19937&, std::size_t)> pixel;
};

const std::vector<SmallestCase>& SmallestCases() {
  static const std::vector<SmallestCase> cases{
      {"five colours on 256", 8, 90, 70, false, [](std::mt19937& r, std::size_t) { return std::uint8_t(r() % 5); }},
      {"noise filling the table", 8, 300, 200, false, [](std::mt19937& r, std::size_t) { return std::uint8_t(r()); }},
      {"repeated strings", 4, 257, 90, false,
       [](std::mt19937& r, std::size_t i) { return std::uint8_t(i % 7 < 4 ? (i / 7) % 3 : r() % 16); }},
      {"interlaced runs", 6, 64, 45, true, [](std::mt19937& r, std::size_t i) { return std::uint8_t((i / 9 + r() % 2) % 40); }},
      {"one pixel", 8, 1, 1, false, [](std::mt19937&, std::size_t) { return std::uint8_t(200); }},
  };
  return cases;
}

TEST(SmallestLzwEncoding, DecodesToThePixelsAndIsNeverLarger) {
  for (const SmallestCase& c : SmallestCases()) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(7);
    ByteList pixels(std::size_t(c.width) * c.height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = c.pixel(random, i);
    const ByteList standard = Encode(c.codeSize, 1 << c.codeSize, pixels, c.width, c.height, c.interlaced);
    const ByteList smallest =
        Encode(c.codeSize, 1 << c.codeSize, pixels, c.width, c.height, c.interlaced, LzwEncoding::Smallest);
    EXPECT_LE(smallest.size(), standard.size());
    EXPECT_LE(smallest[0], c.codeSize);
    ByteList withTrailer = smallest;
    withTrailer.push_back(0x3B);
    for (LzwDecodeFunction decode : {DecodeLzwPixels, ReferenceDecodeLzwPixels}) {
      const LzwOutcome out = RunLzwDecoder(decode, withTrailer, c.width, c.height, c.interlaced, 0);
      ASSERT_EQ(out.pixels, pixels);
      EXPECT_EQ(out.position, std::int64_t(smallest.size()));
      EXPECT_TRUE(out.reports.empty());
    }
  }
}

TEST(SmallestLzwEncoding, NarrowsTheCodeSizeToTheHighestPixel) {
  constexpr LzwEncoding smallest = LzwEncoding::Smallest;
  EXPECT_EQ(Encode(8, 256, {0, 1, 2, 3, 4}, 5, 1, false, smallest)[0], 3);
  EXPECT_EQ(Encode(8, 256, {0, 1, 0, 1}, 2, 2, false, smallest)[0], 2);
  EXPECT_EQ(Encode(8, 256, {255, 0}, 2, 1, false, smallest)[0], 8);
}

TEST(SmallestLzwEncoding, StillRefusesAPixelBeyondTheTable) {
  MemoryStream out;
  const ByteList pixels{1, 2, 12, 3};
  EXPECT_GIF_ERROR(EncodeLzwPixels(out, 4, 12, pixels.data(), 4, 1, false, LzwEncoding::Smallest),
                   "Color not in color table");
}

} // namespace
} // namespace avuz::test
