#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/color_value.h"
#include "gif/gif_types.h"
#include "raster/bitmap.h"
#include "raster/canvas.h"

namespace avuz {

class TGIFImage;
class TGIFSubImage;

using TFrameColorLookup = std::array<std::uint32_t, 256>;

// The colours the frame's indices stand for: its display palette, or, for a
// frame rendered dithered onto the cube, the colours the dithering follows.
Palette FrameColors(TGIFSubImage& frame);

// The frame's colours as 32-bit canvas values (blue, green, red, then
// alpha); indices beyond its palette are black, as browsers show them.
TFrameColorLookup FrameColorLookup(TGIFSubImage& frame, std::uint8_t alpha);

// Draws the frame unscaled onto a 32-bit canvas, its top left pixel at
// left, top: the pixels that fall in area (inside the canvas and the
// frame), leaving the transparent index (when not -1) alone.
void DrawFrameIndices(Bitmap& canvas, const TGIFSubImage& frame, int left, int top, const Rect& area,
                      const TFrameColorLookup& lookup, int transparent);

// The compositing of CompositeAnimationFrames one frame at a time, so that a
// pass can be taken up again where it stopped: the canvas shows the frame
// drawn last, whose disposal waits for the next frame drawn.
class TFrameCompositor {
public:
  TFrameCompositor(int width, int height, std::optional<TColor> background);

  // Disposes of the frame drawn before, then draws this one (not empty).
  void Draw(TGIFSubImage& frame);
  const Bitmap& Canvas() const { return canvas_; }

private:
  Bitmap canvas_;
  std::uint32_t clear_;
  Rect disposedArea_;
  TDisposalCode disposal_ = dcNone;
  // The canvas under the frame drawn last, when it restores the previous
  // picture.
  std::vector<std::uint32_t> kept_;
};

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
