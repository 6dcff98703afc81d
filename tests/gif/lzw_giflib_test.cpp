// The LZW codec against giflib, an independent implementation: what our
// encoder writes giflib decodes to the same pixels, and what giflib's
// encoder writes we decode to the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "common/stream.h"
#include "gif/lzw_decoder.h"
#include "gif/lzw_encoder.h"
#include "support/giflib_reference.h"
#include "support/lzw_reference_decoder.h"
#include "support/lzw_test_data.h"

namespace avuz::test {
namespace {

using ByteList = std::vector<std::uint8_t>;

ByteList GreyTable(int entries) {
  ByteList rgb;
  for (int i = 0; i < entries; ++i)
    rgb.insert(rgb.end(), 3, std::uint8_t(i * 255 / std::max(1, entries - 1)));
  return rgb;
}

// A one-frame GIF around LZW data: header, global table of 2^codeSize
// entries, image descriptor, the data, trailer.
ByteList WrapInGif(const ByteList& lzw, int tableBits, std::uint32_t width, std::uint32_t height,
                   bool interlaced) {
  ByteList gif{'G', 'I', 'F', '8', '9', 'a'};
  auto word = [&](std::uint32_t value) {
    gif.push_back(std::uint8_t(value));
    gif.push_back(std::uint8_t(value >> 8));
  };
  word(width);
  word(height);
  gif.push_back(std::uint8_t(0x80 | 0x70 | (tableBits - 1)));
  gif.push_back(0);
  gif.push_back(0);
  const ByteList table = GreyTable(1 << tableBits);
  gif.insert(gif.end(), table.begin(), table.end());
  gif.push_back(0x2C);
  word(0);
  word(0);
  word(width);
  word(height);
  gif.push_back(interlaced ? 0x40 : 0x00);
  gif.insert(gif.end(), lzw.begin(), lzw.end());
  gif.push_back(0x3B);
  return gif;
}

// Where the first image's LZW data starts in a GIF file.
std::size_t FindImageData(const ByteList& gif) {
  std::size_t at = 13;
  if (gif[10] & 0x80)
    at += 3u << ((gif[10] & 7) + 1);
  while (at < gif.size() && gif[at] == 0x21) { // extensions: label, sub-blocks
    at += 2;
    while (gif[at] != 0)
      at += 1 + gif[at];
    ++at;
  }
  EXPECT_EQ(gif.at(at), 0x2C);
  const std::uint8_t packed = gif[at + 9];
  at += 10;
  if (packed & 0x80)
    at += 3u << ((packed & 7) + 1);
  return at;
}

TEST(LzwGiflib, GiflibDecodesWhatWeEncode) {
  std::mt19937 random(99);
  for (int round = 0; round < 120; ++round) {
    const int bits = 1 + int(random() % 8);
    const std::uint32_t width = 1 + random() % (round % 8 == 0 ? 700 : 60);
    const std::uint32_t height = 1 + random() % 60;
    const bool interlaced = random() % 2;
    // Every other round as the optimizer writes: fewer colours than the
    // table holds, so that the code size byte is below the table's depth.
    const bool smallest = round % 2 == 1;
    const ByteList pixels =
        RandomPixels(random, std::size_t(width) * height, smallest ? std::max(2, (1 << bits) / 3) : 1 << bits);
    MemoryStream lzw;
    EncodeLzwPixels(lzw, bits, 1 << bits, pixels.data(), width, height, interlaced,
                    smallest ? LzwEncoding::Smallest : LzwEncoding::Standard);
    const ReferenceGif decoded = DecodeWithGiflib(WrapInGif(lzw.Bytes(), bits, width, height, interlaced));
    ASSERT_EQ(decoded.frames.size(), 1u);
    ASSERT_EQ(decoded.frames[0].pixels, pixels) << "round " << round << ": " << width << "x" << height
                                                << (interlaced ? " interlaced" : "") << ", " << bits << " bits";
  }
}

TEST(LzwGiflib, WeDecodeWhatGiflibEncodes) {
  std::mt19937 random(77);
  for (int round = 0; round < 120; ++round) {
    const int bits = 1 + int(random() % 8);
    ReferenceGif gif;
    gif.width = 1 + int(random() % (round % 8 == 0 ? 700 : 60));
    gif.height = 1 + int(random() % 60);
    gif.globalMap = GreyTable(1 << bits);
    ReferenceFrame frame;
    frame.width = gif.width;
    frame.height = gif.height;
    frame.interlaced = random() % 2;
    frame.pixels = RandomPixels(random, std::size_t(gif.width) * gif.height, 1 << bits);
    gif.frames.push_back(frame);
    const ByteList file = EncodeWithGiflib(gif);
    const ByteList data(file.begin() + std::ptrdiff_t(FindImageData(file)), file.end());
    for (LzwDecodeFunction decode : {DecodeLzwPixels, ReferenceDecodeLzwPixels}) {
      const LzwOutcome out = RunLzwDecoder(decode, data, std::uint32_t(gif.width), std::uint32_t(gif.height),
                                           frame.interlaced, 0);
      ASSERT_EQ(out.pixels, frame.pixels) << "round " << round;
      EXPECT_EQ(out.reached, frame.pixels.size());
      EXPECT_EQ(out.position, std::int64_t(data.size()) - 1); // at the trailer
      EXPECT_TRUE(out.reports.empty());
    }
  }
}

} // namespace
} // namespace avuz::test
