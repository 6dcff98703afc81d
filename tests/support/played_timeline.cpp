#include "support/played_timeline.h"

#include <cstring>
#include <optional>

#include "gif/animation_frames.h"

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

} // namespace avuz::test
