#pragma once

#include "raster/bitmap.h"

namespace avuz {

class TGIFSubImage;

// The frame alone, shrunk to fit extent × extent keeping its proportions
// (smaller frames keep their size): 32 bits, blue, green, red, alpha, each
// pixel the average of the frame pixels it covers, its alpha the share of
// them that is not transparent. Straight from the indices, without
// rendering the frame. Empty for an empty frame.
Bitmap FrameThumbnail(TGIFSubImage& frame, int extent);

} // namespace avuz
