/*
 * Maps stored palette choices onto the animation's palette method, bit depth and dither style.
 */
#include "import/palette_settings.h"

#include "gif/gif_image.h"

namespace avuz {

namespace {

constexpr int kGlobalPalette = 0;
constexpr int kWebPalette = 1;
constexpr int kLocalPalette = 2;

// Only a power of two from 8 to 256 sets the bits: 64 gives 6, while 100 matches none and leaves
// them.
void SetBitsFromCount(TGIFImage& animation, int count) {
  for (int bits = 3; bits <= 8; ++bits)
    if (count == 1 << bits)
      animation.SetPaletteBits(bits);
}

} // namespace

bool ApplyPaletteSettings(TGIFImage& animation, int paletteType, int ditherMethod, int maxColorCount) {
  bool merge = false;
  switch (paletteType) {
  case kGlobalPalette:
  case kLocalPalette:
    animation.PaletteMethod = pmOptimized;
    SetBitsFromCount(animation, maxColorCount);
    // Global merges the frames' tables after each frame; local keeps one table per frame.
    merge = paletteType == kGlobalPalette;
    break;
  case kWebPalette:
    animation.PaletteMethod = pmNetscape216;
    animation.SetPaletteBits(8);
    merge = true;
    break;
  default: break;
  }
  if (ditherMethod == 0)
    animation.DitherStyle = dsNearest;
  else if (ditherMethod == 1)
    animation.DitherStyle = dsFloydSteinberg;
  return merge;
}

} // namespace avuz
