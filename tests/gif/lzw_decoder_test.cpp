// The LZW decoder's edge cases, each run through the fast decoder and the
// step-by-step reference decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "common/stream.h"
#include "gif/lzw_decoder.h"
#include "support/lzw_reference_decoder.h"
#include "support/lzw_test_data.h"

namespace avuz::test {
namespace {

using ByteList = std::vector<std::uint8_t>;

ByteList Concat(std::initializer_list<ByteList> parts) {
  ByteList all;
  for (const ByteList& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Both decoders give the same outcome; this is it.
LzwOutcome Decode(const ByteList& bytes, std::uint32_t width, std::uint32_t height, bool interlaced = false,
                  std::uint8_t fill = 0) {
  const LzwOutcome fast = RunLzwDecoder(DecodeLzwPixels, bytes, width, height, interlaced, fill);
  const LzwOutcome reference = RunLzwDecoder(ReferenceDecodeLzwPixels, bytes, width, height, interlaced, fill);
  EXPECT_EQ(reference, fast) << DescribeDifference(reference, fast);
  return fast;
}

const std::string kUnderRun = "Decoder bit buffer under-run";
const std::string kPremature = "Premature end of data";
const std::string kCircular = "Circular decoder table entry";

// Code size 2: clear 4, end 5, next free 6; 3-bit codes until next free
// reaches 8 (after the third code that adds an entry), then 4 bits.
TEST(LzwDecoder, TwoByTwoFrameLeavesTheStreamAfterTheTerminator) {
  const ByteList data = Concat({{2}, SubBlocks(PackCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}, {5, 4}}))});
  const ByteList file = Concat({data, {0x3B}});
  const LzwOutcome out = Decode(file, 2, 2);
  EXPECT_EQ(out.pixels, (ByteList{1, 2, 3, 0}));
  EXPECT_EQ(out.reached, 4u);
  EXPECT_EQ(out.position, std::int64_t(data.size())); // the 0x3B is next
  EXPECT_TRUE(out.reports.empty());
  EXPECT_EQ(out.error, "");
}

TEST(LzwDecoder, DataWithoutLeadingClearDecodesTheSame) {
  const ByteList with = Concat({{2}, SubBlocks(PackCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}, {5, 4}}))});
  const ByteList without = Concat({{2}, SubBlocks(PackCodes({{1, 3}, {2, 3}, {3, 3}, {0, 4}, {5, 4}}))});
  const LzwOutcome a = Decode(with, 2, 2);
  const LzwOutcome b = Decode(without, 2, 2);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_EQ(b.reached, 4u);
  EXPECT_EQ(b.position, std::int64_t(without.size()));
}

TEST(LzwDecoder, InterlacedThreeRowsFillRowsZeroTwoOne) {
  const ByteList data = Concat({{2}, SubBlocks(PackCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 4}}))});
  EXPECT_EQ(Decode(data, 1, 3, true).pixels, (ByteList{1, 3, 2}));
  EXPECT_EQ(Decode(data, 1, 1, true).pixels, (ByteList{1}));
}

TEST(LzwDecoder, InterlacedTenRowsFollowThePasses) {
  // Code size 4 (clear 16): ten root codes, one per one-pixel row.
  std::vector<std::pair<int, int>> codes{{16, 5}};
  for (int i = 0; i < 10; ++i)
    codes.push_back({i, 5});
  codes.push_back({17, 5});
  const ByteList data = Concat({{4}, SubBlocks(PackCodes(codes))});
  // Walk order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9 takes values 0..9.
  EXPECT_EQ(Decode(data, 1, 10, true).pixels, (ByteList{0, 5, 3, 6, 2, 7, 4, 8, 1, 9}));
  // Wider rows and a partial decode: the rows not reached keep the fill.
  const ByteList cut = Concat({{4}, SubBlocks(PackCodes({{16, 5}, {1, 5}, {2, 5}, {3, 5}, {17, 5}}))});
  const LzwOutcome partial = Decode(cut, 2, 5, true, 9);
  EXPECT_EQ(partial.reached, 3u);
  EXPECT_EQ(partial.pixels, (ByteList{1, 2, 9, 9, 9, 9, 9, 9, 3, 9})); // rows 0 and 4
}

TEST(LzwDecoder, TruncatedDataKeepsTheFillValue) {
  // Five pixels' codes, then the stream ends: no terminator, no report.
  const ByteList data = Concat({{2}, SubBlocks(PackCodes({{4, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 4}, {1, 4}}),
                                            255, false)});
  for (std::uint8_t fill : {0, 3}) {
    const LzwOutcome out = Decode(data, 4, 4, false, fill);
    EXPECT_EQ(out.reached, 5u);
    EXPECT_TRUE(std::all_of(out.pixels.begin() + 5, out.pixels.end(), [&](auto p) { return p == fill; }));
    EXPECT_TRUE(out.reports.empty());
    EXPECT_EQ(out.position, std::int64_t(data.size()));
  }
}

TEST(LzwDecoder, ZeroLengthSubBlockBeforeTheEndCodeIsAnUnderRun) {
  // Nine 3- and 4-bit codes' worth of pixels, then the terminator: the exact
  // reader still gathers the bits around it (stale bytes) before it reports.
  const ByteList data = Concat({{2}, SubBlocks(PackCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}, {1, 4}}))});
  const LzwOutcome out = Decode(data, 8, 8, false, 7);
  EXPECT_EQ(ByteList(out.pixels.begin(), out.pixels.begin() + 5), (ByteList{1, 2, 3, 0, 1}));
  EXPECT_LT(out.reached, 64u);
  EXPECT_TRUE(std::all_of(out.pixels.begin() + std::ptrdiff_t(out.reached), out.pixels.end(),
                          [](auto p) { return p == 7; }));
  ASSERT_FALSE(out.reports.empty());
  EXPECT_EQ(out.reports.front(), kUnderRun);
  EXPECT_EQ(out.error, "");
}

TEST(LzwDecoder, ShortSubBlockIsReadShortWithAReport) {
  // The sub-block claims 10 bytes, 2 are left.
  const ByteList codes = PackCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}});
  ASSERT_EQ(codes.size(), 2u);
  const ByteList data = Concat({{2, 10}, codes});
  const LzwOutcome out = Decode(data, 4, 1, false, 9);
  EXPECT_EQ(out.pixels, (ByteList{1, 2, 3, 9}));
  EXPECT_EQ(out.reached, 3u);
  ASSERT_FALSE(out.reports.empty());
  EXPECT_EQ(out.reports.front(), kPremature);
  EXPECT_EQ(out.error, "");
}

TEST(LzwDecoder, CodeWidthReachesTwelveAtNextFree2048AndStops) {
  // Code size 8: the n-th code after the clear (n >= 1) adds entry 257 + n.
  // The width is 9 bits until next free reaches 512, 10 until 1024, 11
  // until 2048, then 12 for ever; entries stop at 4095.
  std::vector<std::pair<int, int>> codes{{256, 9}};
  ByteList expected;
  int nextFree = 258;
  int width = 9;
  for (int n = 0; n < 5000; ++n) {
    const int code = (n * 7) % 256;
    codes.push_back({code, width});
    expected.push_back(std::uint8_t(code));
    if (n > 0 && nextFree <= 4095) {
      ++nextFree;
      if (nextFree >= (1 << width) && width < 12)
        ++width;
    }
    if (nextFree == 2048) {
      EXPECT_EQ(width, 12);
    }
  }
  EXPECT_EQ(width, 12);
  EXPECT_EQ(nextFree, 4096);
  codes.push_back({257, 12});
  const ByteList data = Concat({{8}, SubBlocks(PackCodes(codes))});
  const LzwOutcome out = Decode(data, 100, 50);
  EXPECT_EQ(out.pixels, expected);
  EXPECT_EQ(out.position, std::int64_t(data.size()));
  EXPECT_TRUE(out.reports.empty());
}

TEST(LzwDecoder, CodeSizeOfTwelveOrMoreIsRefusedAndItsDataSkipped) {
  for (std::uint8_t size : {12, 13, 255}) {
    const ByteList data = Concat({{size}, SubBlocks({1, 2, 3, 4, 5}, 2)});
    const LzwOutcome out = Decode(Concat({data, {0x3B}}), 3, 3, false, 4);
    EXPECT_EQ(out.pixels, ByteList(9, 4));
    EXPECT_EQ(out.reached, 0u);
    EXPECT_EQ(out.reports, std::vector<std::string>{"Invalid LZW code size"});
    EXPECT_EQ(out.position, std::int64_t(data.size()));
  }
  // Code size 11 is still decodable: 12-bit codes from the start.
  const ByteList eleven = Concat({{11}, SubBlocks(PackCodes({{2048, 12}, {300, 12}, {2049, 12}}))});
  const LzwOutcome out = Decode(eleven, 1, 1);
  EXPECT_EQ(out.pixels, (ByteList{300 & 0xFF}));
  EXPECT_EQ(out.position, std::int64_t(eleven.size()));
}

TEST(LzwDecoder, StreamEndingBeforeTheCodeSizeLeavesTheFrame) {
  const LzwOutcome out = Decode({}, 2, 2, false, 5);
  EXPECT_EQ(out.pixels, ByteList(4, 5));
  EXPECT_EQ(out.reached, 0u);
  EXPECT_TRUE(out.reports.empty());
}

TEST(LzwDecoder, EntryPointingToItselfFails) {
  // After the clear, 6 (= next free) is returned as a pixel and becomes old;
  // the next code defines entry 6 with prefix old = 6.
  const ByteList data = Concat({{2}, SubBlocks(PackCodes({{4, 3}, {6, 3}, {1, 3}, {6, 3}, {5, 3}}))});
  EXPECT_EQ(Decode(data, 4, 4).error, kCircular);
}

TEST(LzwDecoder, LongerPrefixCycleFailsInsteadOfOverflowingTheStack) {
  // Entry 6 gets prefix 7 (old after the clear), entry 7 gets prefix 6:
  // a cycle of two entries, neither pointing to itself.
  const ByteList data =
      Concat({{2}, SubBlocks(PackCodes({{4, 3}, {7, 3}, {6, 3}, {1, 3}, {6, 4}, {5, 4}}))});
  const LzwOutcome out = Decode(data, 8, 8);
  EXPECT_EQ(out.error, kCircular);
}

TEST(LzwDecoder, EndCodeAfterAClearIsReturnedAsAPixel) {
  const ByteList data = Concat({{2}, SubBlocks(PackCodes({{4, 3}, {5, 3}, {1, 3}, {2, 3}, {5, 4}}))});
  const LzwOutcome out = Decode(data, 3, 1);
  EXPECT_EQ(out.pixels, (ByteList{5, 1, 2}));
}

TEST(LzwDecoder, CodeAboveNextFreeRepeatsTheLastStringAndBecomesOld) {
  // 7 is above next free (6): it decodes as string(old) + first, like 6.
  const ByteList data =
      Concat({{2}, SubBlocks(PackCodes({{4, 3}, {1, 3}, {2, 3}, {7, 3}, {7, 4}, {0, 4}, {5, 4}}))});
  Decode(data, 8, 1);
  Decode(data, 3, 3, true);
}

TEST(LzwDecoder, StringCutAtTheFrameEndStillEndsAfterTheTerminator) {
  // 1 then 6 (= "1 1") for a 2-pixel frame: the second 1 stays on the stack,
  // so the value requested after the frame reads nothing.
  const ByteList codes = Concat({{2}, SubBlocks(PackCodes({{4, 3}, {1, 3}, {6, 3}, {5, 3}}))});
  const LzwOutcome out = Decode(codes, 2, 1);
  EXPECT_EQ(out.pixels, (ByteList{1, 1}));
  // The unread end code was in the sub-block already read: only the
  // terminator is left to skip, and nothing is reported.
  EXPECT_EQ(out.position, std::int64_t(codes.size()));
  EXPECT_TRUE(out.reports.empty());
  EXPECT_EQ(Decode(codes, 3, 1).position, std::int64_t(codes.size()));
}

// Browsers skip what follows a full frame: left unread, it would be taken
// for the next block and end the file there.
TEST(LzwDecoder, MoreCodesThanPixelsSkipTheRestOfTheData) {
  const ByteList codes = PackCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}, {5, 4}});
  const ByteList oneBlock = Concat({{2}, SubBlocks(codes)});
  const LzwOutcome out = Decode(Concat({oneBlock, {0x3B}}), 2, 1);
  EXPECT_EQ(out.pixels, (ByteList{1, 2}));
  EXPECT_EQ(out.position, std::int64_t(oneBlock.size()));
  EXPECT_TRUE(out.reports.empty()); // only the terminator was left

  const ByteList byteBlocks = Concat({{2}, SubBlocks(codes, 1)});
  const LzwOutcome cut = Decode(Concat({byteBlocks, {0x3B}}), 2, 1);
  EXPECT_EQ(cut.pixels, (ByteList{1, 2}));
  EXPECT_EQ(cut.position, std::int64_t(byteBlocks.size()));
  EXPECT_EQ(cut.reports, (std::vector<std::string>{"Image data goes on past the frame: the rest is skipped"}));
}

TEST(LzwDecoder, EarlyEndCodeSkipsTheRemainingSubBlocks) {
  const ByteList codes = PackCodes({{4, 3}, {1, 3}, {5, 3}});
  const ByteList data = Concat({{2}, SubBlocks(codes, 255, false), {3, 9, 9, 9, 0}});
  const LzwOutcome out = Decode(Concat({data, {0x3B}}), 2, 2, false, 8);
  EXPECT_EQ(out.pixels, (ByteList{1, 8, 8, 8}));
  EXPECT_EQ(out.reached, 1u);
  EXPECT_EQ(out.position, std::int64_t(data.size())); // the 0x3B is next
}

TEST(LzwDecoder, ZeroPixelFrameStillReadsOneValue) {
  const ByteList data = Concat({{2}, SubBlocks(PackCodes({{4, 3}, {5, 3}, {1, 3}, {5, 3}}))});
  const LzwOutcome out = Decode(data, 0, 5);
  EXPECT_EQ(out.reached, 0u);
  // The first value after the clear (the end code, as a pixel) was read;
  // the rest of the data is skipped.
  EXPECT_EQ(out.position, std::int64_t(data.size()));
}

TEST(LzwDecoder, OneByteSubBlocksWithWideCodesDriftButStayDefined) {
  // Codes of 9 bits in sub-blocks of one byte: every refill brings 8 bits, so
  // the read position drifts past the buffer; the bits there read as zero.
  ByteList data{8};
  for (int i = 0; i < 3000; ++i) {
    data.push_back(1);
    data.push_back(std::uint8_t(i * 13));
  }
  data.push_back(0);
  Decode(data, 64, 64);
}

} // namespace
} // namespace avuz::test
