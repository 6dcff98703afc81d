#pragma once

#include <QImage>

namespace avuz {

class Bitmap;

// The bitmap as an opaque picture for the screen: indexed formats through
// their colour table, direct formats pixel by pixel.
QImage ToQImage(const Bitmap& bitmap);

} // namespace avuz
