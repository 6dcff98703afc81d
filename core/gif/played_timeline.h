#pragma once

#include <atomic>
#include <vector>

#include "raster/bitmap.h"

namespace avuz {

class TGIFImage;
struct TComposedFrame;

// What a viewer sees: the composited pictures in turn, each with how long
// it stays. A frame that changes nothing on the screen only lengthens the
// picture before it.
struct ShownPicture {
  Bitmap picture;
  int milliseconds = 0;
};
// Keeps every picture: for small animations and for tests that name the
// first difference.
std::vector<ShownPicture> PlayedTimeline(TGIFImage& image);

// Same size and same pixels (32-bit pictures).
bool SamePicture(const Bitmap& a, const Bitmap& b);
// Frame for frame the same pictures shown for the same times.
bool SameComposedFrames(const std::vector<TComposedFrame>& a, const std::vector<TComposedFrame>& b);

// The two animations show the same pictures for the same times, where the
// page shows through included (a single picture for any time). Keeps a digest per frame instead of the
// pictures, so it serves animations of any size; answers false as soon as
// stop is raised. Plays both, so neither may be shared with another thread.
bool PlaysTheSame(TGIFImage& a, TGIFImage& b, const std::atomic<bool>* stop = nullptr);

} // namespace avuz
