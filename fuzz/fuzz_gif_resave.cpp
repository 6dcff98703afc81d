// What the editor opens and saves, it opens again as it saved it: the file
// read, tidied as Save tidies it and written, reads back to the same frames,
// shown for the same times, with the same loop count; tidied and written
// again, it gives the same bytes. A frame without a picture is written as
// its blocks alone, which the reader hands to the next picture, so only
// frames with pictures are counted.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/animation_edits.h"
#include "gif/gif_image.h"
#include "plays_the_same.h"

namespace {

// Save's tidying, then the file it writes; a GIFException here escapes, for
// a document that opened must save.
std::vector<std::uint8_t> Saved(avuz::TGIFImage& image) {
  avuz::NormaliseAnimation(image, false, 0);
  avuz::MemoryStream written;
  image.SaveToStream(written);
  return written.TakeBytes();
}

int Pictures(const avuz::TGIFImage& image) {
  return int(std::count_if(image.Frames().begin(), image.Frames().end(),
                           [](const auto& frame) { return !frame->IsEmpty(); }));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Truncated frames are filled by the reader; a smaller allowance keeps
  // each run quick without leaving any code path out.
  avuz::TGIFImage::UnprovedPixelAllowance = 1 << 16;
  avuz::TGIFImage image;
  try {
    avuz::ByteViewStream stream(std::span<const std::uint8_t>(data, size));
    image.LoadFromStream(stream);
  } catch (const avuz::GIFException&) {
    return 0;
  }
  if (Pictures(image) == 0)
    return 0;
  const std::vector<std::uint8_t> first = Saved(image);

  avuz::TGIFImage reread;
  avuz::ByteViewStream written(first);
  reread.LoadFromStream(written);
  if (Pictures(reread) != Pictures(image) || avuz::GetLoopCount(reread) != avuz::GetLoopCount(image))
    std::abort();
  if (Saved(reread) != first)
    std::abort();

  avuz::fuzz::AbortUnlessPlayingTheSame(image, reread);
  return 0;
}
