#pragma once

#include "raster/palette.h"

namespace avuz {

// The 20 static colours of the platform's stock default palette.
const Palette& StockDefaultPalette();

// The 256-colour halftone palette: the 20 static colours at entries 0-9 and
// 246-255, between them the 6x6x6 colour cube and a ramp of 20 greys.
const Palette& HalftonePalette();

// The 16 colours of a 4-bit display: the stock palette without the four
// colours that only palette displays reserve.
const Palette& SixteenColorPalette();

} // namespace avuz
