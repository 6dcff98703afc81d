#pragma once

#include <string>

#include "raster/bitmap.h"

namespace avuz {

// Reads the picture file with the reader its type (PictureTypeIndex) goes
// to: a GIF file gives its still picture (the first frame on the screen),
// BMP files our reader, lossless JPEG and AVI files (its first video frame)
// the video reader, the other recognised kinds the image library.
// Throws GIFException with the reader's reason; unrecognised types are the
// caller's to refuse.
Bitmap ReadPictureFile(const std::string& path, int typeIndex);

} // namespace avuz
