/*
 * Converts the wizard's seconds into hundredths and applies the loop count and delay to every
 * frame of a new animation.
 */
#include "import/new_animation.h"

#include <cmath>

#include "gif/animation_edits.h"
#include "gif/gif_image.h"

namespace avuz {

int DelayHundredths(double seconds) {
  constexpr double kTolerance = 1e-6;
  return int(std::floor(seconds * 100 + kTolerance));
}

void ApplyLoopAndDelay(TGIFImage& animation, bool loopForever, int loopCount, int hundredths) {
  if (animation.Frames().Count() == 0)
    return;
  // Forever is written as a loop count of 0.
  SetLoopCount(animation, loopForever ? 0 : loopCount);
  for (const auto& frame : animation.Frames())
    SetFrameDelay(*frame, hundredths);
}

} // namespace avuz
