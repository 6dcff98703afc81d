#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gif/lzw_decoder.h"

namespace avuz::test {

// Packs LZW codes least significant bit first, each with its own width, as
// hand-made fixtures spell them: PackCodes({{4, 3}, {1, 3}, {5, 3}}).
std::vector<std::uint8_t> PackCodes(const std::vector<std::pair<int, int>>& codesAndWidths);

// Cuts data into sub-blocks of at most blockSize bytes, each led by its size,
// and (unless told not to) ends with the 0x00 terminator.
std::vector<std::uint8_t> SubBlocks(const std::vector<std::uint8_t>& data, std::size_t blockSize = 255,
                                    bool terminator = true);

// All that a decoder run shows from outside.
struct LzwOutcome {
  std::vector<std::uint8_t> pixels;
  std::uint64_t reached = 0;
  std::int64_t position = 0;
  std::vector<std::string> reports;
  std::string error; // the exception's message, empty when none
  bool operator==(const LzwOutcome&) const = default;
};

using LzwDecodeFunction = std::uint64_t (*)(Stream&, std::uint8_t*, std::uint32_t, std::uint32_t, bool,
                                            const LzwDiagnostic&);

// Runs a decoder on bytes (the stream starts at the code size byte) into a
// frame filled with fill.
LzwOutcome RunLzwDecoder(LzwDecodeFunction decode, const std::vector<std::uint8_t>& bytes,
                         std::uint32_t width, std::uint32_t height, bool interlaced, std::uint8_t fill = 0);

// A readable account of where two outcomes differ.
std::string DescribeDifference(const LzwOutcome& expected, const LzwOutcome& actual);

// Random pixels: noise over `colors` values, or runs, or a mixture.
std::vector<std::uint8_t> RandomPixels(std::mt19937& random, std::size_t count, int colors);

// A damaged copy of LZW data (code size byte, sub-blocks): flipped bits,
// changed sizes, cut or inserted bytes, random codes.
std::vector<std::uint8_t> MutateLzwData(std::mt19937& random, std::vector<std::uint8_t> bytes);

} // namespace avuz::test
