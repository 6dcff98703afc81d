#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "gif/frame_compositor.h"
#include "raster/bitmap.h"

namespace avuz {

class TGIFImage;

// ComposedFrame for one frame after another, as a user steps through them:
// a later frame costs only the frames in between, an earlier one the frames
// since the nearest of a few canvases kept on the way. The composition is
// of the document as it was at the first frame composed: Reset after every
// change of it.
class ComposedFrameCursor {
public:
  ComposedFrameCursor();
  ~ComposedFrameCursor();

  Bitmap Compose(const TGIFImage& document, int frame);
  void Reset();

private:
  struct Position {
    TFrameCompositor compositor;
    // The first frame not drawn yet, and the one the canvas shows (-1: none).
    int next = 0;
    int shown = -1;
  };

  void Rewind(int frame);

  // The compositor takes frames it may render: a copy, sharing the pixels.
  std::unique_ptr<TGIFImage> copy_;
  std::optional<Position> position_;
  // Where the way forward passed every stride_ frames, earliest first.
  std::vector<Position> kept_;
  int stride_ = 1;
};

} // namespace avuz
