#pragma once

#include <memory>
#include <vector>

#include "common/color_value.h"

namespace avuz {

class TGIFAppExtNSLoop;
class TGIFImage;
class TGIFSubImage;

// Rules for changing an animation that the editor and the command-line tool
// share.

// The frame's first looping block, the one a player meets; null for none.
TGIFAppExtNSLoop* LoopBlock(const TGIFSubImage& frame);
// The frame's last looping block, the one whose count the editor shows.
TGIFAppExtNSLoop* LastLoopBlock(const TGIFSubImage& frame);
int LoopBlockCount(const TGIFSubImage& frame);

// Gives the frame a control block (disposal "background") when it has none,
// then sets its delay. Delays beyond the 16-bit field are clamped.
void SetFrameDelay(TGIFSubImage& frame, int hundredths);
// Gives the frame a control block (disposal "none") when it has none, then
// sets its disposal.
void SetFrameDisposal(TGIFSubImage& frame, int disposal);

// The largest count a looping block can express: 65535 repetitions after
// the first pass.
constexpr int kMaxPlayCount = 0x10000;

// The number of times the animation plays in a browser: 1 without a looping
// block, 0 for forever, otherwise the block's extra repetitions plus one. A
// block on a later frame counts when the first frame has none.
int GetLoopCount(const TGIFImage& animation);
// Stores what GetLoopCount answers: no block for 1, 0 for forever, N - 1 for
// N > 1, whether or not a block exists, on the first frame only (blocks
// on later frames go). Larger counts are clamped.
void SetLoopCount(TGIFImage& animation, int count);
// A looping block for count plays at the front of the frame's extensions;
// nothing for 1.
void AddLoopExtension(TGIFImage& animation, int frameIndex, int count);
// Deletes the frame; where it is the first, its looping block goes to the
// frame that becomes first, so the animation loops as before.
void DeleteFrame(TGIFImage& animation, int index);
// Puts the frame at index (0 through the frame count); where it becomes the
// first, the looping block of the frame that was first goes to it, so the
// animation loops as before.
void InsertFrame(TGIFImage& animation, int index, std::unique_ptr<TGIFSubImage> frame);
// Exchanges two adjacent frames; the looping block stays on frame 0.
void SwapFrames(int a, int b, TGIFImage& animation);
// Puts the frames in a new order: order[i] is the index of the frame that
// comes to place i, each index once. The first frame's looping block stays
// on whichever frame comes first.
void ReorderFrames(TGIFImage& animation, const std::vector<int>& order);
// The order that moves the selected frames one place up (step -1) or down
// (step +1) as blocks; a frame at the edge it moves towards stays.
std::vector<int> OrderMovingSelection(const std::vector<bool>& selected, int step);
// The order that puts the selected frames, in their order, before the frame
// now at place target (target = count puts them last).
std::vector<int> OrderMovingSelectionTo(const std::vector<bool>& selected, int target);

// Tidies an animation before it is written (forPlayback false) or played:
// an empty global table becomes the web palette (unless a frame without a
// local table shows it as black), a looping block on a later
// frame moves to the first, and only the last control block of a frame
// stays. background is the colour shown behind a transparent first frame
// smaller than the screen during playback.
void NormaliseAnimation(TGIFImage& animation, bool forPlayback, TColor background);

} // namespace avuz
