#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "common/color_value.h"
#include "raster/bitmap.h"
#include "raster/canvas.h"

namespace avuz {

class TGIFImage;
class TGIFSubImage;

using TFrameColorLookup = std::array<std::uint32_t, 256>;

// The frame's colours as 32-bit canvas values (blue, green, red, then
// alpha); indices beyond its palette are black, as browsers show them.
TFrameColorLookup FrameColorLookup(TGIFSubImage& frame, std::uint8_t alpha);

// Draws the frame unscaled onto a 32-bit canvas, its top left pixel at
// left, top: the pixels that fall in area (inside the canvas and the
// frame), leaving the transparent index (when not -1) alone.
void DrawFrameIndices(Bitmap& canvas, const TGIFSubImage& frame, int left, int top, const Rect& area,
                      const TFrameColorLookup& lookup, int transparent);

// One pass of the animation composited as the painter shows it, without the
// painter: rows and spans straight from the frames' indices through a 32-bit
// lookup per frame. The canvas (32 bits: blue, green, red, alpha) starts as
// the background colour, opaque, or without one fully transparent (0); a
// painted pixel is opaque. shown gets the canvas after each frame drawn and
// stops the pass by answering false. Frames rendered dithered are not its
// business: the caller plays those through the painter.
void CompositeAnimationFrames(TGIFImage& image, std::optional<TColor> background,
                              const std::function<bool(int frame, const Bitmap& picture, int delayMilliseconds)>& shown);

} // namespace avuz
