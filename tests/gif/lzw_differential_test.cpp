// The fast decoder against the step-by-step reference decoder on a
// corpus of valid, damaged and random data: every outcome (pixels, pixels
// reached, stream position, reports, error) must be the same.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/stream.h"
#include "gif/lzw_decoder.h"
#include "gif/lzw_encoder.h"
#include "support/lzw_reference_decoder.h"
#include "support/lzw_test_data.h"

namespace avuz::test {
namespace {

using ByteList = std::vector<std::uint8_t>;

struct Sample {
  ByteList bytes;
  std::uint32_t width;
  std::uint32_t height;
  bool interlaced;
};

// Valid data from our encoder, for a frame of random size and content.
Sample EncodedSample(std::mt19937& random) {
  Sample sample;
  const int bits = 1 + int(random() % 8);
  sample.width = 1 + random() % (random() % 8 == 0 ? 300 : 48);
  sample.height = 1 + random() % 48;
  sample.interlaced = random() % 2;
  const ByteList pixels = RandomPixels(random, std::size_t(sample.width) * sample.height, 1 << bits);
  MemoryStream out;
  EncodeLzwPixels(out, bits, 1 << bits, pixels.data(), sample.width, sample.height, sample.interlaced);
  sample.bytes = out.TakeBytes();
  return sample;
}

// Random codes of the widths a decoder expects, mostly small and near next
// free (so that strings, clears and end codes all come up), in sub-blocks of
// random sizes.
Sample RandomCodeSample(std::mt19937& random) {
  Sample sample;
  const int codeSize = int(random() % 12);
  const int clear = 1 << codeSize;
  int width = codeSize + 1;
  int nextFree = clear + 2;
  std::vector<std::pair<int, int>> codes;
  const int count = 1 + int(random() % 300);
  for (int i = 0; i < count; ++i) {
    int code;
    switch (random() % 10) {
    case 0: code = clear; break;
    case 1: code = clear + 1; break;
    case 2: code = nextFree + int(random() % 3); break;
    case 3: code = int(random() % 4096); break;
    default: code = int(random() % std::uint32_t(std::max(1, nextFree))); break;
    }
    code &= (1 << width) - 1;
    codes.push_back({code, width});
    if (code == clear) {
      width = codeSize + 1;
      nextFree = clear + 2;
    } else if (nextFree <= 4095) {
      ++nextFree;
      if (nextFree >= (1 << width) && width < 12)
        ++width;
    }
  }
  const ByteList packed = PackCodes(codes);
  sample.bytes = {std::uint8_t(codeSize)};
  const ByteList blocks = SubBlocks(packed, 1 + random() % 255, random() % 8 != 0);
  sample.bytes.insert(sample.bytes.end(), blocks.begin(), blocks.end());
  sample.width = random() % 40;
  sample.height = random() % 40;
  sample.interlaced = random() % 2;
  return sample;
}

void ExpectSameOutcome(const Sample& sample, std::uint8_t fill, int index) {
  const LzwOutcome reference = RunLzwDecoder(ReferenceDecodeLzwPixels, sample.bytes, sample.width,
                                             sample.height, sample.interlaced, fill);
  const LzwOutcome fast =
      RunLzwDecoder(DecodeLzwPixels, sample.bytes, sample.width, sample.height, sample.interlaced, fill);
  ASSERT_EQ(reference, fast) << "sample " << index << " (" << sample.width << "x" << sample.height
                             << (sample.interlaced ? " interlaced" : "") << ", " << sample.bytes.size()
                             << " bytes): " << DescribeDifference(reference, fast);
}

TEST(LzwDifferential, FastDecoderMatchesTheReferenceOnValidData) {
  std::mt19937 random(1);
  for (int i = 0; i < 400; ++i) {
    Sample sample = EncodedSample(random);
    sample.bytes.push_back(0x3B);
    ExpectSameOutcome(sample, std::uint8_t(random()), i);
  }
}

TEST(LzwDifferential, FastDecoderMatchesTheReferenceOnDamagedData) {
  std::mt19937 random(2);
  for (int i = 0; i < 3000; ++i) {
    Sample sample = i % 3 == 0 ? RandomCodeSample(random) : EncodedSample(random);
    sample.bytes = MutateLzwData(random, sample.bytes);
    // Sometimes a frame of another size than the data was made for.
    if (random() % 4 == 0) {
      sample.width = random() % 64;
      sample.height = random() % 64;
    }
    if (random() % 4 == 0)
      sample.interlaced = !sample.interlaced;
    ExpectSameOutcome(sample, std::uint8_t(random()), i);
  }
}

TEST(LzwDifferential, FastDecoderMatchesTheReferenceOnRandomCodes) {
  std::mt19937 random(3);
  for (int i = 0; i < 2000; ++i)
    ExpectSameOutcome(RandomCodeSample(random), std::uint8_t(random()), i);
}

TEST(LzwDifferential, FastDecoderMatchesTheReferenceOnRandomBytes) {
  std::mt19937 random(4);
  for (int i = 0; i < 1000; ++i) {
    Sample sample;
    sample.bytes.resize(random() % 600);
    for (auto& byte : sample.bytes)
      byte = std::uint8_t(random());
    if (!sample.bytes.empty())
      sample.bytes[0] %= 13;
    sample.width = random() % 50;
    sample.height = random() % 50;
    sample.interlaced = random() % 2;
    ExpectSameOutcome(sample, std::uint8_t(random()), i);
  }
}

} // namespace
} // namespace avuz::test
