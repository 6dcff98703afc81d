#pragma once

// The played timeline lives in the engine now (the wizard compares with it);
// the tests keep their names for it.
#include "gif/played_timeline.h"

namespace avuz::test {
using avuz::PlayedTimeline;
using avuz::SamePicture;
using avuz::ShownPicture;
} // namespace avuz::test
