#pragma once

#include <QColor>
#include <QImage>

#include "common/color_value.h"

namespace avuz {

class Bitmap;

// The bitmap as an opaque picture for the screen: indexed formats through
// their colour table, direct formats pixel by pixel.
QImage ToQImage(const Bitmap& bitmap);
// The same, with the pixels whose bit is set in the 1-bit mask (of the
// bitmap's size) left transparent.
QImage ToQImage(const Bitmap& bitmap, const Bitmap& mask);

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

} // namespace avuz
