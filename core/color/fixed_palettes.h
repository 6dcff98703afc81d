#pragma once

#include "raster/palette.h"

namespace avuz {

// 216 entries: entry r*36 + g*6 + b is (r*51, g*51, b*51), r, g, b in 0..5.
Palette MakeNetscapePalette();
// 256 entries: entry i is (i, i, i).
Palette MakeGrayPalette();
// Black, white.
Palette MakeMonochromePalette();
// Greys 0, 128, 192, 255.
Palette MakeWindowsGrayPalette();
// The platform's halftone palette.
Palette MakeHalftonePalette();
// The platform's stock default palette of 20 static colours.
Palette MakeWindows20Palette();

} // namespace avuz
