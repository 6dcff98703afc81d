#pragma once

#include <cstdint>

#include "gif/lzw_decoder.h"

namespace avuz::test {

// The LZW decoder written out step by step,
// with a pixel stack, one value per call and a bit-by-bit code reader. It is
// slow on purpose: it is the yardstick the fast DecodeLzwPixels is checked
// against (tests and the differential fuzz target), so it must stay plain.
//
// It has the same contract as DecodeLzwPixels, including the four safety
// rules that the classic algorithm leaves open:
// - a code size byte of 12 or more is refused: "Invalid LZW code size" is
//   reported, the data sub-blocks are skipped, no pixel is touched;
// - a prefix chain longer than the table (4096 entries) is a cycle and fails
//   with "Circular decoder table entry", like an entry pointing to itself;
// - the data buffer reads as zero beyond its 2 + 255 bytes (codes gathered
//   after a refill that brought too few bits can drift past it);
// - data that goes on past a full frame is skipped to its terminator,
//   reported when a sub-block was skipped.
std::uint64_t ReferenceDecodeLzwPixels(Stream& in, std::uint8_t* pixels, std::uint32_t width,
                                       std::uint32_t height, bool interlaced,
                                       const LzwDiagnostic& diagnose);

} // namespace avuz::test
