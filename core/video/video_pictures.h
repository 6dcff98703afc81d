#pragma once

#include <string>
#include <vector>

#include "raster/bitmap.h"

namespace avuz {

// The first video frame of an AVI file as a picture: 8 bits with the stream
// palette for palette-based video, 24 bits otherwise; upright. Throws
// GIFException with the reader's messages.
Bitmap ReadFirstVideoFrame(const std::string& fileName);

// A lossless JPEG (.ljp) picture decoded by libavcodec, 24 bits. Throws
// GIFException.
Bitmap ReadLosslessJpeg(const std::string& fileName);

// ReadLosslessJpeg's decoding as the media module carries it out with
// FFmpeg: the file's bytes, its name for the messages.
using DecodeLosslessJpegFunction = void(std::vector<std::uint8_t>& data, const std::string& fileName,
                                        Bitmap& picture);
inline constexpr const char* kDecodeLosslessJpeg = "avuz_media_decode_lossless_jpeg";

} // namespace avuz
