// Any bytes must end in a loaded document or a GIFException. Whatever loads
// saves, and the saved file plays the same frames for the same times.
// Reading with the frames decoded on worker threads gives what the plain
// read gives: the same reports, the same failure, the same file saved.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/gif_image.h"
#include "plays_the_same.h"

namespace {

// What reading left: reports, failure, and the document written.
struct ReadOutcome {
  std::vector<std::string> reports;
  std::string error;
  std::vector<std::uint8_t> written;

  bool operator==(const ReadOutcome&) const = default;
};

ReadOutcome Read(avuz::TGIFImage& image, std::span<const std::uint8_t> bytes, bool decodeAhead) {
  avuz::TGIFImage::DecodeAheadFrom = decodeAhead ? 0 : std::numeric_limits<std::int64_t>::max();
  ReadOutcome outcome;
  image.OnDiagnostic = [&](const void*, int, const std::string& message) { outcome.reports.push_back(message); };
  avuz::ByteViewStream stream(bytes);
  try {
    image.LoadFromStream(stream);
  } catch (const avuz::GIFException& error) {
    outcome.error = error.what();
  }
  image.OnDiagnostic = nullptr;
  if (!image.IsEmpty()) {
    // A GIFException here escapes: a document that opened must save.
    avuz::MemoryStream written;
    image.SaveToStream(written);
    outcome.written = written.TakeBytes();
  }
  return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Truncated frames are filled by the reader; a smaller allowance keeps
  // each run quick without leaving any code path out.
  avuz::TGIFImage::UnprovedPixelAllowance = 1 << 16;
  const std::span<const std::uint8_t> bytes(data, size);
  avuz::TGIFImage aheadImage;
  const ReadOutcome ahead = Read(aheadImage, bytes, true);
  avuz::TGIFImage image;
  const ReadOutcome plain = Read(image, bytes, false);
  if (!(ahead == plain))
    std::abort();
  if (image.IsEmpty())
    return 0;
  avuz::ByteViewStream written(plain.written);
  avuz::TGIFImage reread;
  reread.LoadFromStream(written);

  avuz::fuzz::AbortUnlessPlayingTheSame(image, reread);
  return 0;
}
