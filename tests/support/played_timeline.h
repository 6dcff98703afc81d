#pragma once

#include <vector>

#include "raster/bitmap.h"

namespace avuz {
class TGIFImage;
}

namespace avuz::test {

// What a viewer sees: the composited pictures in turn, each with how long
// it stays. A frame that changes nothing on the screen only lengthens the
// picture before it.
struct ShownPicture {
  Bitmap picture;
  int milliseconds = 0;
};
std::vector<ShownPicture> PlayedTimeline(TGIFImage& image);
// The same over several loop passes: from the second on, the painter starts
// again at the frame of the first looping block and draws over what the
// pass before left.
std::vector<ShownPicture> PlayedTimelineOfPasses(TGIFImage& image, int passes);

// Same size and same pixels (32-bit pictures).
bool SamePicture(const Bitmap& a, const Bitmap& b);

} // namespace avuz::test
