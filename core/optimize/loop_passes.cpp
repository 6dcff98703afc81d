/*
 * Finds where every loop pass after the first restarts, and whether a frame fits the screen.
 */
#include "optimize/loop_passes.h"

#include <algorithm>

#include "gif/gif_app_extensions.h"
#include "gif/gif_image.h"

namespace avuz {

bool HasLoopBlock(const TGIFSubImage& frame) {
  return std::any_of(frame.Extensions().begin(), frame.Extensions().end(), [](const auto& extension) {
    return dynamic_cast<const TGIFAppExtNSLoop*>(extension.get()) != nullptr;
  });
}

int RestartFrame(const TGIFImage& image) {
  for (int i = 0; i < image.Frames().Count(); ++i)
    if (HasLoopBlock(image.Frames()[i]))
      return i;
  // Without a looping block, passes restart at frame 0.
  return 0;
}

bool InsideScreen(const TGIFImage& image, const TGIFSubImage& frame) {
  // Only the right and bottom edges are tested.
  return frame.Left() + frame.Width() <= image.Width() && frame.Top() + frame.Height() <= image.Height();
}

} // namespace avuz
