#pragma once

#include <optional>

#include "raster/canvas.h"

namespace avuz {

class TGIFSubImage;

// The smallest rectangle of the frame, in its own coordinates, that holds a
// pixel other than its transparent index; none when every pixel is
// transparent. Only for a non-empty transparent frame.
std::optional<Rect> OpaqueBounds(const TGIFSubImage& frame);

// Keeps only the part inside area (frame coordinates, not empty) and moves
// the frame's placement by what was cut.
void CropFrame(TGIFSubImage& frame, const Rect& area);

// Trims the transparent border off a non-empty transparent frame; a frame
// with no opaque pixel is cleared and so becomes empty. Other frames stay.
void CropToOpaque(TGIFSubImage& frame);

} // namespace avuz
