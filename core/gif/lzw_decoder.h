#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace avuz {

class Stream;

// Receives the conditions the decoder tolerates, word for word.
using LzwDiagnostic = std::function<void(const std::string& message)>;

// Decodes the pixel data of one image block. The stream stands at the LZW
// minimum code size byte; pixels holds width × height bytes already set to
// the frame's fill value, and pixels the data does not reach keep it.
// Answers how many pixels the data reached. Data that goes on past the full
// frame is skipped, so the stream ends after the block terminator unless the
// stream itself ended first. Throws GIFException
// "Circular decoder table entry" on a table that refers back to itself.
std::uint64_t DecodeLzwPixels(Stream& in, std::uint8_t* pixels, std::uint32_t width,
                              std::uint32_t height, bool interlaced, const LzwDiagnostic& diagnose);
// The same; when it throws, reachedBeforeFailure tells how many pixels were
// decoded before.
std::uint64_t DecodeLzwPixels(Stream& in, std::uint8_t* pixels, std::uint32_t width,
                              std::uint32_t height, bool interlaced, const LzwDiagnostic& diagnose,
                              std::uint64_t& reachedBeforeFailure);

// The place of a frame's row in the order the data fills rows: pixels the
// data reached are the first ones of that order.
std::uint32_t DecodedRowPosition(std::uint32_t row, std::uint32_t height, bool interlaced);

} // namespace avuz
