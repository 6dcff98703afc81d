#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "common/color_value.h"
#include "raster/bitmap.h"

namespace avuz {

class TGIFImage;

struct TComposedFrame {
  // Screen-sized, 32 bits: blue, green, red and alpha (0 or 255).
  Bitmap Picture;
  // How long the painter shows the frame.
  int DelayMilliseconds = 0;
};

// The animation as the painter shows it, one pass, without waiting: one
// picture per frame shown. Without a background colour, what was never
// painted or was restored to the background is transparent, as a browser
// shows it; with one, the frames are composited over that colour.
std::vector<TComposedFrame> ComposeAnimationFrames(TGIFImage& image, std::optional<TColor> background);

// Called with the index of the frame shown, the screen-sized 32-bit picture
// (valid during the call only) and the milliseconds the painter shows it.
using FrameShownHandler = std::function<void(int frame, const Bitmap& picture, int delayMilliseconds)>;
// The same pass over one background colour, handing each picture on as soon
// as it is drawn, so that only one screenful is held at a time. What the
// handler throws ends the pass and is thrown again; an error that stopped
// the painter is answered (null when it played through).
std::exception_ptr PlayAnimationFrames(TGIFImage& image, TColor background, const FrameShownHandler& shown);

} // namespace avuz
