#pragma once

#include <cstdint>

#include "raster/bitmap.h"
#include "raster/palette.h"

namespace avuz {

// How a true-colour picture gets its palette. The values are stored
// settings.
enum TPaletteMethod : std::uint8_t {
  pmNone = 0,             // no reduction: a 24-bit copy
  pmWindows20 = 1,        // the stock 20 colours
  pmWindowsHalftone = 2,  // the halftone palette
  pmWindowsGray4 = 3,     // greys 0, 128, 192, 255
  pmMonochrome = 4,       // black and white
  pmGrayScale256 = 5,     // 256 greys
  pmNetscape216 = 6,      // the 6x6x6 colour cube
  pmOptimized = 7,        // octree palette of 2^bits colours
  pmOptimizedWindows = 8, // octree palette of 236 colours inside the stock 20
  pmCustomPalette = 9,    // the caller's palette
};

// How pixels are mapped onto the palette. The values are stored settings.
enum TDitherStyle : std::uint8_t {
  dsNearest = 0,
  dsFloydSteinberg = 1,
  dsStucki = 2,
  dsSierra = 3,
  dsJaJuNi = 4,
  dsSteveArche = 5,
  dsBurkes = 6,
};

// A new 8-bit bitmap with a 256-entry colour table holding the palette of
// the method, every pixel mapped onto it by the dither style. The source is
// switched to 24 bits per pixel in place, except for pmNone, which answers a
// 24-bit copy and leaves the source alone. Method values above 9, style
// values above 6 and a palette without colours answer an empty bitmap.
// A source in transparent mode keeps the pixels of its transparent colour
// out of an optimised palette and out of the error diffusion: they take that
// colour's nearest entry.
// paletteBits (1 to 8) serves pmOptimized, customPalette pmCustomPalette.
Bitmap ReduceBitmapColors(Bitmap& source, TPaletteMethod method, TDitherStyle style, int paletteBits,
                          const Palette* customPalette = nullptr);

} // namespace avuz
