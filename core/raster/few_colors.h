#pragma once

#include "raster/bitmap.h"

namespace avuz {

// A direct-colour picture (15 to 32 bits) of at most 256 colours becomes an
// 8-bit one whose table holds exactly its colours, in the order they first
// appear, keeping its transparent mode and colour; any other picture stays
// as it is.
void IndexFewColors(Bitmap& picture);

} // namespace avuz
