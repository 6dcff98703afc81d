#include "support/played_timeline.h"

#include <cstring>
#include <optional>

#include "gif/animation_frames.h"
#include "gif/gif_image.h"
#include "optimize/loop_passes.h"

namespace avuz::test {

bool SamePicture(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), std::size_t(a.Width()) * 4) != 0)
      return false;
  return true;
}

std::vector<ShownPicture> PlayedTimeline(TGIFImage& image) {
  std::vector<ShownPicture> timeline;
  for (TComposedFrame& frame : ComposeAnimationFrames(image, std::nullopt)) {
    if (!timeline.empty() && SamePicture(timeline.back().picture, frame.Picture))
      timeline.back().milliseconds += frame.DelayMilliseconds;
    else
      timeline.push_back({std::move(frame.Picture), frame.DelayMilliseconds});
  }
  return timeline;
}

std::vector<ShownPicture> PlayedTimelineOfPasses(TGIFImage& image, int passes) {
  // One pass of a copy that holds the later passes' frames once more.
  TGIFImage unrolled;
  unrolled.Assign(&image);
  const int restart = RestartFrame(image);
  for (int pass = 1; pass < passes; ++pass) {
    for (int i = restart; i < image.Frames().Count(); ++i) {
      auto frame = std::make_unique<TGIFSubImage>(&unrolled);
      frame->Assign(&image.Frames()[i]);
      unrolled.AddFrame(std::move(frame));
    }
  }
  return PlayedTimeline(unrolled);
}

} // namespace avuz::test
