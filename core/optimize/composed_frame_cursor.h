#pragma once

#include <memory>
#include <optional>

#include "gif/frame_compositor.h"
#include "raster/bitmap.h"

namespace avuz {

class TGIFImage;

// ComposedFrame for one frame after another, as a user steps through them:
// a later frame costs only the frames in between, an earlier one starts
// over. The composition is of the document as it was at the first frame
// composed: Reset after every change of it.
class ComposedFrameCursor {
public:
  ComposedFrameCursor();
  ~ComposedFrameCursor();

  Bitmap Compose(const TGIFImage& document, int frame);
  void Reset();

private:
  // The compositor takes frames it may render: a copy, sharing the pixels.
  std::unique_ptr<TGIFImage> copy_;
  std::optional<TFrameCompositor> compositor_;
  // The first frame not drawn yet, and the one the canvas shows (-1: none).
  int next_ = 0;
  int shown_ = -1;
};

} // namespace avuz
