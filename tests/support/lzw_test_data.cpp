/*
 * Builds inputs for LZW decoder tests and records what a decoder does with them. PackCodes and
 * SubBlocks turn hand-written codes into image data, while RandomPixels and MutateLzwData supply
 * random and damaged input. RunLzwDecoder runs any decoder of the shared signature on such bytes
 * and captures everything visible in an LzwOutcome. Outcomes from two decoders on the same bytes
 * compare with ==, and DescribeDifference explains where they part.
 */
#include "support/lzw_test_data.h"

#include <algorithm>
#include <sstream>

#include "common/gif_exception.h"
#include "common/stream.h"

namespace avuz::test {

// Each code enters the bucket above the bits still pending, and full bytes leave from the bottom,
// so the first code lands in the low bits. Example {{4,3},{1,3},{5,3}}: the bucket goes 4, then
// 12, then 12|5<<6 = 332 with 9 bits. Byte 76 is emitted and one bit of value 1 stays pending.
std::vector<std::uint8_t> PackCodes(const std::vector<std::pair<int, int>>& codesAndWidths) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t bucket = 0;
  int bits = 0;
  for (const auto& [code, width] : codesAndWidths) {
    bucket |= std::uint32_t(code) << bits;
    bits += width;
    while (bits >= 8) {
      bytes.push_back(std::uint8_t(bucket));
      bucket >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0)
    bytes.push_back(std::uint8_t(bucket));
  return bytes;
}

// Each block is its length byte n followed by n data bytes, so 300 bytes at size 255 give 255, 255
// bytes, 45, 45 bytes, 0. Empty data yields only the terminator, or nothing at all.
std::vector<std::uint8_t> SubBlocks(const std::vector<std::uint8_t>& data, std::size_t blockSize,
                                    bool terminator) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t at = 0; at < data.size(); at += blockSize) {
    const std::size_t n = std::min(blockSize, data.size() - at);
    bytes.push_back(std::uint8_t(n));
    bytes.insert(bytes.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
  }
  if (terminator)
    bytes.push_back(0);
  return bytes;
}

// The frame starts filled with fill, so pixels a decoder never writes show in a comparison. A
// GIFException keeps only its message and leaves reached at 0. The position is read after the call
// either way, so where a decoder stops or throws is part of the outcome.
LzwOutcome RunLzwDecoder(LzwDecodeFunction decode, const std::vector<std::uint8_t>& bytes,
                         std::uint32_t width, std::uint32_t height, bool interlaced, std::uint8_t fill) {
  LzwOutcome outcome;
  outcome.pixels.assign(std::size_t(width) * height, fill);
  ByteViewStream stream(bytes);
  const LzwDiagnostic diagnose = [&](const std::string& message) { outcome.reports.push_back(message); };
  try {
    outcome.reached = decode(stream, outcome.pixels.data(), width, height, interlaced, diagnose);
  } catch (const GIFException& error) {
    outcome.error = error.what();
  }
  outcome.position = stream.Position();
  return outcome;
}

// Names each differing field, separated by "; ". Reports are compared only by count, and pixels
// only by the first differing index when both sizes match.
std::string DescribeDifference(const LzwOutcome& expected, const LzwOutcome& actual) {
  std::ostringstream text;
  if (expected.reached != actual.reached)
    text << "reached " << expected.reached << " vs " << actual.reached << "; ";
  if (expected.position != actual.position)
    text << "position " << expected.position << " vs " << actual.position << "; ";
  if (expected.error != actual.error)
    text << "error '" << expected.error << "' vs '" << actual.error << "'; ";
  if (expected.reports != actual.reports)
    text << "reports " << expected.reports.size() << " vs " << actual.reports.size() << "; ";
  if (expected.pixels.size() != actual.pixels.size()) {
    text << "pixel count " << expected.pixels.size() << " vs " << actual.pixels.size() << "; ";
  } else {
    const auto [e, a] = std::mismatch(expected.pixels.begin(), expected.pixels.end(), actual.pixels.begin());
    if (e != expected.pixels.end())
      text << "pixel " << (e - expected.pixels.begin()) << ": " << int(*e) << " vs " << int(*a) << "; ";
  }
  return text.str();
}

// The style is chosen once per call: 0 is pure noise, 1 is runs only, 2 flips a coin each step.
// Runs are 1 to 64 long, cut at count, and colors must be at least 1.
std::vector<std::uint8_t> RandomPixels(std::mt19937& random, std::size_t count, int colors) {
  std::vector<std::uint8_t> pixels(count);
  std::uniform_int_distribution<int> color(0, colors - 1);
  const int style = int(random() % 3);
  std::size_t i = 0;
  while (i < count) {
    if (style == 0 || (style == 2 && random() % 2)) {
      pixels[i++] = std::uint8_t(color(random));
    } else {
      const std::size_t run = std::min<std::size_t>(count - i, 1 + random() % 64);
      std::fill_n(pixels.begin() + std::ptrdiff_t(i), run, std::uint8_t(color(random)));
      i += run;
    }
  }
  return pixels;
}

// Makes 1 to 4 edits, each applied to the previous result. An empty buffer first gets one random
// byte, so that at and bytes[0] exist.
std::vector<std::uint8_t> MutateLzwData(std::mt19937& random, std::vector<std::uint8_t> bytes) {
  const int edits = 1 + int(random() % 4);
  for (int e = 0; e < edits; ++e) {
    if (bytes.empty())
      bytes.push_back(std::uint8_t(random()));
    const std::size_t at = random() % bytes.size();
    switch (random() % 9) {
    case 0: // flip a bit
      bytes[at] ^= std::uint8_t(1u << (random() % 8));
      break;
    case 1: // a random byte
      bytes[at] = std::uint8_t(random());
      break;
    case 2: // cut the stream
      bytes.resize(at);
      break;
    case 3: // an empty sub-block, or a stray size byte
      bytes.insert(bytes.begin() + std::ptrdiff_t(at), std::uint8_t(random() % 4 == 0 ? 0 : random()));
      break;
    case 4: // remove a byte
      bytes.erase(bytes.begin() + std::ptrdiff_t(at));
      break;
    case 5: // a run of random bytes (random codes)
      for (std::size_t i = at; i < std::min(bytes.size(), at + 1 + random() % 40); ++i)
        bytes[i] = std::uint8_t(random());
      break;
    case 6: // another code size
      bytes[0] = std::uint8_t(random() % 14);
      break;
    case 7: // a small sub-block size (codes spanning several blocks)
      bytes[at] = std::uint8_t(random() % 3);
      break;
    default: // an all-ones run (codes at the top of the table)
      for (std::size_t i = at; i < std::min(bytes.size(), at + 1 + random() % 8); ++i)
        bytes[i] = 0xFF;
      break;
    }
  }
  return bytes;
}

} // namespace avuz::test
