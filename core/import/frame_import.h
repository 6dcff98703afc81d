#pragma once

#include <optional>

#include "raster/bitmap.h"

namespace avuz {

class ImportPrompts;
class TGIFImage;
class TGIFSubImage;

// The picture as a new frame at position (a place in the list inserts
// there, any other appends). Pictures of 8 bits per pixel or more
// take the palette settings, stored or asked; 1- and 4-bit and trimmed
// pictures keep the animation's reduction settings. Answers the new frame's
// index, or -1 when the palette question was cancelled.
int AddBitmapAsFrame(TGIFImage& animation, Bitmap& picture, int position, ImportPrompts& prompts);

// The two halves of AddBitmapAsFrame, for a caller that must know the
// palette answer before it changes the animation: the settings applied
// (answering whether to merge the tables afterwards, none when cancelled),
// and the frame added with that answer.
std::optional<bool> ChoosePaletteSettings(TGIFImage& animation, const Bitmap& picture, ImportPrompts& prompts);
int AddPreparedFrame(TGIFImage& animation, Bitmap& picture, int position, bool mergeTables);

// The frame that starts an animation (its only frame, without a looping
// block) gets a looping block with loopCount, the delay, its table sorted by
// use, and lends it to an empty global table (the web palette when it has
// none). Frames added to an animation that has others are left alone.
void FinishNewFrame(TGIFSubImage& frame, int loopCount, int delay);

// Merges all colour tables into one global table.
void OptimizeGlobalColorMap(TGIFImage& animation);

// At least two frames have pixels.
bool HasSeveralFrames(const TGIFImage& animation);
// Frame 0 carries a looping block.
bool HasLoopExtension(const TGIFImage& animation);

} // namespace avuz
