#pragma once

#include <optional>

#include "gif/gif_types.h"

namespace avuz {

class TGIFImage;
class TGIFSubImage;

// How the painter plays a frame. The optimizer may only change a document
// in ways these answers say leave the animation as it was.

// The disposal the painter applies after the frame: that of its last
// control block, with the undefined codes 4 to 7 kept as dcKeep; dcKeep
// without a control block.
TDisposalCode PlayedDisposal(const TGIFSubImage& frame);
// Sets the disposal of every control block of the frame.
void SetPlayedDisposal(TGIFSubImage& frame, TDisposalCode disposal);
// The frame's picture stays on the screen after it was shown.
inline bool KeepsPicture(TDisposalCode disposal) { return disposal != dcBackground && disposal != dcPrevious; }
// Sets the transparency flag, and the index when given, in every control
// block of the frame: a reader takes the flag from any of them.
void SetPlayedTransparency(TGIFSubImage& frame, bool transparent, std::optional<int> index = std::nullopt);
// Delays of 0 and 1 hundredths, and frames without a control block, are
// shown this long, as browsers do.
inline constexpr int ShortDelayUnits = 10;
// Hundredths of a second the painter shows the frame.
int ShownDelay(const TGIFSubImage& frame);
// The frame's transparent index, or -1 when it is not transparent.
int TransparentIndexOf(const TGIFSubImage& frame);
int ControlBlockCount(const TGIFSubImage& frame);
// Some frame restores to the background or to the previous picture: then the
// painter fills with the header's background colour, which must survive
// changes to the global table.
bool UsesBackgroundColor(const TGIFImage& image);

} // namespace avuz
