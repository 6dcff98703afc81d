#pragma once

#include "raster/bitmap.h"

namespace avuz {

// An icon: its colours and its AND mask (1 bit, set where the icon is
// transparent).
struct TIcon {
  Bitmap Picture;
  Bitmap AndMask;
  bool Empty() const { return Picture.Empty(); }
};

// A vector picture that can draw itself at its own size; what it leaves
// alone stays as it was.
class TMetafile {
public:
  virtual ~TMetafile() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Draws at (0, 0) of target.
  virtual void Play(Bitmap& target) const = 0;
  bool Empty() const { return Width() <= 0 || Height() <= 0; }
};

} // namespace avuz
