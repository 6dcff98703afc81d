#pragma once

#include "raster/bitmap.h"

namespace avuz {

class TGIFImage;

// The picture is more than one pixel wider or taller than the animation's
// screen: the user decides between trimming it and growing the animation.
bool HasSizeDifference(const TGIFImage& animation, const Bitmap& picture);

// trim: the picture is cut to the animation's size where it is larger.
// Otherwise the frames are cut to the picture's size where they reach
// beyond it and the screen takes the picture's size (a wider but shorter
// picture makes the animation wider and shorter). Nothing for an animation
// without frames.
void ResolveSizeDifference(TGIFImage& animation, Bitmap& picture, bool trim);

// The picture becomes its top-left width x height rectangle, in the native
// pixel format.
void CropBitmap(Bitmap& picture, int height, int width);

// Every frame that reaches beyond the picture's size is cut to it.
void CropFramesToSize(TGIFImage& animation, const Bitmap& picture);

} // namespace avuz
