#pragma once

#include <vector>

#include "common/color_value.h"

namespace avuz {

class TGIFImage;
class TGIFSubImage;

// Makes color transparent in the whole animation: it becomes the header's
// background colour, and every frame with a control block and without a
// transparent colour of its own (ownTransparency[i] true; missing entries
// count as false) shows its pixels of that colour transparent. Frames that
// fill the screen and are followed by such a frame are cleared to the
// background after they are shown, so the page shows through them; the
// disposal of frames that update only part of the picture stays, since the
// frames after them build on what they leave. Answers the frames whose
// colour table is full without the colour: they are left as they were.
std::vector<int> PickGlobalTransparentColor(TGIFImage& image, TColor color, const std::vector<bool>& ownTransparency);

// Makes the entry index (or, for index -1, color, added to the frame's
// table when missing) the frame's transparent colour, giving the frame a
// control block when it has none. Answers false, changing nothing, when
// the colour is missing and the table is full.
bool PickFrameTransparentColor(TGIFSubImage& frame, int index, TColor color);

} // namespace avuz
