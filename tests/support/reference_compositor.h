#pragma once

#include <optional>
#include <vector>

#include "gif/animation_frames.h"

namespace avuz::test {

// The animation composited pixel by pixel straight from the document, as
// browsers show it: the yardstick of the fast compositor and the painter.
std::vector<TComposedFrame> ReferenceComposition(TGIFImage& image, std::optional<TColor> background);

} // namespace avuz::test
