#pragma once

#include <string>

#include "raster/bitmap.h"

namespace avuz {

// The first video frame of an AVI file as a picture: 8 bits with the stream
// palette for palette-based video, 24 bits otherwise; upright. Throws
// GIFException with the reader's messages.
Bitmap ReadFirstVideoFrame(const std::string& fileName);

// A lossless JPEG (.ljp) picture decoded by libavcodec, 24 bits. Throws
// GIFException.
Bitmap ReadLosslessJpeg(const std::string& fileName);

} // namespace avuz
