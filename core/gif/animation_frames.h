#pragma once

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
// The same pictures one at a time, without keeping them: shown gets each
// with the index of the frame just drawn and stops the pass by answering
// false.
void ComposeAnimationFrames(TGIFImage& image, std::optional<TColor> background,
                            const std::function<bool(int frame, const Bitmap& picture, int delayMilliseconds)>& shown);

// The same pass over one background colour without keeping the pictures:
// shown gets each screen-sized 32-bit picture (alpha byte undefined) with
// the index of the frame just drawn, and stops the pass by answering false.
// Empty frames are passed over, as the painter passes them. A
// rendering error, or what shown throws, ends the pass and is thrown.
void PlayAnimationFrames(TGIFImage& image, TColor background,
                         const std::function<bool(int frame, const Bitmap& picture, int delayMilliseconds)>& shown);

// The same two, played by the painter itself, frame bitmap by frame bitmap:
// the route for dithered renderings, and the yardstick of the fast one.
std::vector<TComposedFrame> ComposeThroughPainter(TGIFImage& image, std::optional<TColor> background);
void PlayThroughPainter(TGIFImage& image, TColor background,
                        const std::function<bool(int frame, const Bitmap& picture, int delayMilliseconds)>& shown);

} // namespace avuz
