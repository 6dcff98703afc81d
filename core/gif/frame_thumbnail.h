#pragma once

#include "common/shared_bytes.h"
#include "raster/bitmap.h"
#include "raster/palette.h"

namespace avuz {

class TGIFSubImage;

// The frame alone, shrunk to fit extent × extent keeping its proportions
// (smaller frames keep their size): 32 bits, blue, green, red, alpha, each
// pixel the average of the frame pixels it covers, its alpha the share of
// them that is not transparent. Straight from the indices, without
// rendering the frame. Empty for an empty frame.
Bitmap FrameThumbnail(TGIFSubImage& frame, int extent);

// What a frame's thumbnail is made from: the very pixels, held so that no
// other buffer can take their place, the size, the colours and the
// transparent index. Frames that look the same have the same thumbnail.
class TFrameLook {
public:
  explicit TFrameLook(TGIFSubImage& frame);

  // Where the pixels lie; null for a frame without pixels.
  const std::uint8_t* Pixels() const { return pixels_.data(); }
  bool SameAs(const TFrameLook& other) const;

private:
  SharedBytes pixels_;
  int width_ = 0;
  int height_ = 0;
  int transparent_ = -1;
  Palette palette_;
};

} // namespace avuz
