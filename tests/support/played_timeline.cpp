#include "support/played_timeline.h"

#include <memory>

#include "gif/gif_image.h"
#include "optimize/loop_passes.h"

namespace avuz::test {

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
