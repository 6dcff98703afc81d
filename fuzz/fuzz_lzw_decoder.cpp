// Differential target: the fast LZW decoder against the step-by-step
// reference decoder (tests/support) on arbitrary data. Everything
// seen from outside must agree: pixels, pixels reached, stream position,
// reports and the exception. Decoded pixels must also survive a round trip
// through the encoder.
//
// Input: width, height, flags, fill value, then the stream from the code size
// byte on. Flags: bit 0 interlaced; bit 1 the report callback throws at
// report number (bits 2-3) + 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/lzw_decoder.h"
#include "gif/lzw_encoder.h"
#include "support/lzw_reference_decoder.h"

namespace {

using DecodeFunction = std::uint64_t (*)(avuz::Stream&, std::uint8_t*, std::uint32_t, std::uint32_t, bool,
                                         const avuz::LzwDiagnostic&);

struct Outcome {
  std::vector<std::uint8_t> pixels;
  std::uint64_t reached = 0;
  std::int64_t position = 0;
  std::vector<std::string> reports;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

struct Setup {
  std::uint32_t width, height;
  bool interlaced;
  bool throwingReports;
  std::size_t throwAt;
  std::uint8_t fill;
};

Outcome Run(DecodeFunction decode, std::span<const std::uint8_t> bytes, const Setup& setup) {
  Outcome outcome;
  outcome.pixels.assign(std::size_t(setup.width) * setup.height, setup.fill);
  avuz::ByteViewStream stream(bytes);
  const avuz::LzwDiagnostic diagnose = [&](const std::string& message) {
    outcome.reports.push_back(message);
    if (setup.throwingReports && outcome.reports.size() == setup.throwAt)
      throw std::runtime_error("stopped at report");
  };
  try {
    outcome.reached = decode(stream, outcome.pixels.data(), setup.width, setup.height, setup.interlaced, diagnose);
  } catch (const avuz::GIFException& error) {
    outcome.error = std::string("GIFException: ") + error.what();
  } catch (const std::exception& error) {
    outcome.error = std::string("other: ") + error.what();
  }
  outcome.position = stream.Position();
  return outcome;
}

[[noreturn]] void Mismatch(const char* what, const Outcome& reference, const Outcome& fast) {
  std::fprintf(stderr, "LZW decoders disagree on %s: reached %llu/%llu position %lld/%lld reports %zu/%zu error '%s'/'%s'\n",
               what, (unsigned long long)reference.reached, (unsigned long long)fast.reached,
               (long long)reference.position, (long long)fast.position, reference.reports.size(),
               fast.reports.size(), reference.error.c_str(), fast.error.c_str());
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4)
    return 0;
  Setup setup;
  setup.width = data[0] % 160;
  setup.height = data[1] % 160;
  setup.interlaced = data[2] & 1;
  setup.throwingReports = data[2] & 2;
  setup.throwAt = ((data[2] >> 2) & 3) + 1;
  setup.fill = data[3];
  const std::span<const std::uint8_t> stream(data + 4, size - 4);

  const Outcome reference = Run(avuz::test::ReferenceDecodeLzwPixels, stream, setup);
  const Outcome fast = Run(avuz::DecodeLzwPixels, stream, setup);
  if (!(reference == fast))
    Mismatch(reference.pixels != fast.pixels ? "pixels" : "the outcome", reference, fast);

  // Whatever was decoded encodes and decodes back to itself.
  avuz::MemoryStream encoded;
  avuz::EncodeLzwPixels(encoded, 8, 256, fast.pixels.data(), setup.width, setup.height, setup.interlaced);
  std::vector<std::uint8_t> back(fast.pixels.size(), std::uint8_t(~setup.fill));
  encoded.Seek(0);
  const std::uint64_t reached = avuz::DecodeLzwPixels(encoded, back.data(), setup.width, setup.height,
                                                      setup.interlaced, [](const std::string& message) {
                                                        std::fprintf(stderr, "report on own data: %s\n",
                                                                     message.c_str());
                                                        std::abort();
                                                      });
  // (A frame without pixels has no clear code: the value read after it is
  // the end code taken as the first pixel, which leaves the terminator.)
  const bool atEnd = encoded.Position() == encoded.Size() || back.empty();
  if (back != fast.pixels || reached != back.size() || !atEnd) {
    std::fprintf(stderr, "LZW round trip failed\n");
    std::abort();
  }
  return 0;
}
