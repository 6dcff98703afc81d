#pragma once

namespace avuz {

class TGIFSubImage;

// Makes the pixels of frame that show what previous already shows there
// transparent, so that the frame only carries what changes. previous is
// the frame whose picture is on the screen when frame is drawn. Nothing
// changes when either frame is empty or missing, when previous does not
// stay on the screen, when they do not overlap, or when frame needs a new
// transparent colour and its table has no room for one.
void MergeWithPrevious(TGIFSubImage& frame, TGIFSubImage* previous);

} // namespace avuz
