#pragma once

// The played timeline lives in the engine (the wizard compares with it);
// the tests keep their names for it.
#include "gif/played_timeline.h"

namespace avuz::test {

using avuz::PlayedTimeline;
using avuz::SamePicture;
using avuz::ShownPicture;

// The same over several loop passes: from the second on, the painter starts
// again at the frame of the first looping block and draws over what the
// pass before left.
std::vector<ShownPicture> PlayedTimelineOfPasses(TGIFImage& image, int passes);

} // namespace avuz::test
