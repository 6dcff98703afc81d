/*
 * Adds a picture to an animation as a new frame after settling the palette settings from stored
 * defaults, a prompt, or neither. ChoosePaletteSettings answers whether colour tables should be
 * merged. AddPreparedFrame then inserts or appends the frame and lets FinishNewFrame give a first
 * frame its looping block, delay and global table. It also drops the rendering and merges tables
 * when asked. A cancelled prompt makes AddBitmapAsFrame add nothing and answer -1.
 */
#include "import/frame_import.h"

#include <memory>

#include "color/fixed_palettes.h"
#include "gif/animation_edits.h"
#include "gif/gif_image.h"
#include "import/import_prompts.h"
#include "optimize/animation_optimizer.h"
#include "optimize/color_map_optimizer.h"

namespace avuz {

namespace {

// Any format not listed takes no prompt.
bool TakesPaletteSettings(PixelFormat format) {
  switch (format) {
  case PixelFormat::Bits8:
  case PixelFormat::Bits15:
  case PixelFormat::Bits16:
  case PixelFormat::Bits24:
  case PixelFormat::Bits32: return true;
  default: return false;
  }
}

} // namespace

int AddBitmapAsFrame(TGIFImage& animation, Bitmap& picture, int position, ImportPrompts& prompts) {
  const std::optional<bool> merge = ChoosePaletteSettings(animation, picture, prompts);
  return merge ? AddPreparedFrame(animation, picture, position, *merge) : -1;
}

std::optional<bool> ChoosePaletteSettings(TGIFImage& animation, const Bitmap& picture, ImportPrompts& prompts) {
  const PaletteSettings stored = prompts.StoredPalette();
  if (!TakesPaletteSettings(picture.Format()))
    return stored.paletteType == 0;
  // Stored defaults are applied without prompting.
  if (stored.useDefaults)
    return ApplyPaletteSettings(animation, stored.paletteType, stored.ditherMethod, stored.maxColorCount);
  const std::optional<PaletteSettings> asked = prompts.AskPalette();
  if (!asked)
    return std::nullopt;
  return ApplyPaletteSettings(animation, asked->paletteType, asked->ditherMethod, asked->maxColorCount);
}

int AddPreparedFrame(TGIFImage& animation, Bitmap& picture, int position, bool mergeTables) {
  auto created = std::make_unique<TGIFSubImage>(&animation);
  created->Assign(picture);
  // Kept because ownership of created moves into the animation below; the frame object itself
  // stays the same.
  TGIFSubImage& frame = *created;
  int index;
  // A position outside the frame list, such as -1 or Count(), appends the frame.
  if (position >= 0 && position < animation.Frames().Count()) {
    InsertFrame(animation, position, std::move(created));
    index = position;
  } else {
    index = animation.AddFrame(std::move(created));
  }
  // A first frame gets a loop count of 0 and a delay of 100.
  FinishNewFrame(frame, 0, 100);
  // The rendering is only a cache: a long import keeps one byte per pixel.
  frame.DropBitmap();
  // Merging needs at least two frames to share a table.
  if (mergeTables && animation.Frames().Count() > 1)
    OptimizeGlobalColorMap(animation);
  return index;
}

void FinishNewFrame(TGIFSubImage& frame, int loopCount, int delay) {
  TGIFImage& animation = *frame.Image();
  // A frame added to an animation that has others leaves its looping as the
  // user set it: one that plays once has no looping block to find.
  if (HasLoopExtension(animation) || animation.Frames().Count() > 1)
    return;
  AddLoopExtension(animation, 0, loopCount);
  SetFrameDelay(frame, delay);
  // Sorted before being copied, so the global table inherits the usage order.
  if (frame.LocalMap().Count() > 0)
    frame.LocalMap().SortByUsage();
  if (animation.GlobalMap().Count() == 0) {
    // A frame without a local table gets a global table from the Netscape palette.
    if (frame.LocalMap().Count() > 0)
      animation.GlobalMap().Assign(frame.LocalMap());
    else
      animation.GlobalMap().LoadFromPalette(MakeNetscapePalette());
  }
}

void OptimizeGlobalColorMap(TGIFImage& animation) {
  // Runs OptimizeAnimation's colour-map step first, then the colour map optimizer.
  OptimizeAnimation(animation, osColorMaps);
  RunColorMapOptimizer(animation);
}

bool HasSeveralFrames(const TGIFImage& animation) {
  int withPixels = 0;
  // Frames without pixels do not count; the loop stops at the second frame that has pixels.
  for (const auto& frame : animation.Frames())
    if (!frame->IsEmpty() && ++withPixels >= 2)
      return true;
  return false;
}

bool HasLoopExtension(const TGIFImage& animation) {
  // Only the first frame is searched for the looping block; an empty animation answers false.
  return animation.Frames().Count() > 0 && LoopBlock(animation.Frames()[0]) != nullptr;
}

} // namespace avuz
