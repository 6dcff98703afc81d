#pragma once

namespace avuz {

class TGIFImage;
class TGIFSubImage;

bool HasLoopBlock(const TGIFSubImage& frame);

// Where the painter starts every pass after the first: the frame with the
// first looping block. Frames from there on are drawn over the last frame
// from the second pass on, not over the frames before the restart.
int RestartFrame(const TGIFImage& image);

// A frame that reaches beyond the screen keeps its placement: a new one
// would widen the screen to hold it.
bool InsideScreen(const TGIFImage& image, const TGIFSubImage& frame);

} // namespace avuz
