// Differential target: whatever GIF the reader accepts, optimising it with
// any combination of options (and, where no colour changes, merging its
// colour tables) leaves what a viewer sees unchanged: the same pictures for
// the same times, also after writing and reading back.
//
// Input: one byte of options (bits 0-3 the optimizer's options, bit 4 the
// merge into one table, bit 6 the wizard's sorting of every table again
// afterwards; bit 5 instead the smallest file as "optimize --all" writes
// it), then the GIF file.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "optimize/animation_optimizer.h"
#include "optimize/color_map_optimizer.h"
#include "optimize/optimize_for_size.h"
#include "optimize/wizard_optimization.h"
#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/gif_image.h"
#include "support/played_timeline.h"

namespace {

using avuz::TGIFImage;
using avuz::test::PlayedTimeline;
using avuz::test::SamePicture;
using avuz::test::ShownPicture;

// A still picture has no timing to keep.
void ExpectSamePlayback(const std::vector<ShownPicture>& before, const std::vector<ShownPicture>& after, bool timing) {
  if (before.size() != after.size())
    std::abort();
  for (std::size_t i = 0; i < before.size(); ++i)
    if (!SamePicture(before[i].picture, after[i].picture) || (timing && before[i].milliseconds != after[i].milliseconds))
      std::abort();
}

// The painter ends a pass at a frame without a picture, where browsers go on
// to the frames after it; the clean-up drops such frames, so those frames
// then show. That is a wanted change, not a fault.
bool EmptyFrameBeforeAPicture(const TGIFImage& image) {
  bool emptySeen = false;
  for (const auto& frame : image.Frames()) {
    if (frame->IsEmpty())
      emptySeen = true;
    else if (emptySeen)
      return true;
  }
  return false;
}

// A picture without any colour table has no colours to keep; the merge
// into one table gives it some.
bool PictureWithoutColors(const TGIFImage& image) {
  for (const auto& frame : image.Frames())
    if (!frame->IsEmpty() && frame->EffectiveMap().Count() == 0)
      return true;
  return false;
}

std::vector<std::uint8_t> Written(TGIFImage& image) {
  avuz::MemoryStream out;
  image.SaveToStream(out);
  return out.TakeBytes();
}

void ExpectPlaysAsBefore(const std::vector<ShownPicture>& before, const std::vector<std::uint8_t>& bytes) {
  TGIFImage reread;
  avuz::ByteViewStream in(bytes);
  reread.LoadFromStream(in);
  ExpectSamePlayback(before, PlayedTimeline(reread), reread.Frames().Count() > 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1)
    return 0;
  const avuz::TOptimizeOptions options = data[0] & 0x0F;
  const bool mergeTables = (data[0] & 0x10) != 0;
  TGIFImage::UnprovedPixelAllowance = 1 << 14;
  TGIFImage image;
  try {
    avuz::ByteViewStream in(std::span<const std::uint8_t>(data + 1, size - 1));
    image.LoadFromStream(in);
    // Only what can be written counts: pixels beyond their table cannot.
    Written(image);
  } catch (const avuz::GIFException&) {
    return 0;
  }
  // Small screens and few frames keep each run quick.
  if (image.IsEmpty() || std::int64_t(image.Width()) * image.Height() > 64 * 64 || image.Frames().Count() > 12 ||
      EmptyFrameBeforeAPicture(image) || PictureWithoutColors(image))
    return 0;

  const std::vector<ShownPicture> before = PlayedTimeline(image);
  if (data[0] & 0x20) {
    ExpectPlaysAsBefore(before, avuz::OptimizeFileForSize(std::vector<std::uint8_t>(data + 1, data + size)).Bytes);
    return 0;
  }
  avuz::TOptimizationChoices choices;
  choices.trimFrames = (options & avuz::osTrimFrames) != 0;
  choices.mergeDuplicatePixels = (options & avuz::osMergePixels) != 0;
  choices.removeNonVisible = (options & avuz::osCleanup) != 0;
  choices.sortPalettes = (options & avuz::osColorMaps) != 0;
  choices.optimizeAllPalettes = (data[0] & 0x40) != 0;
  choices.removeLocalPalettes = false; // below, where it keeps every colour
  avuz::RunOptimization(image, choices);
  if (mergeTables && avuz::RunColorMapOptimizer(image) > 0)
    return 0;
  const bool timing = image.Frames().Count() > 1;
  ExpectSamePlayback(before, PlayedTimeline(image), timing);
  ExpectPlaysAsBefore(before, Written(image));
  return 0;
}
