#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "raster/bitmap.h"

namespace avuz {

// Decodes a picture with the image library's coder of that name (see
// PictureCoder). The picture's size is asked first and checked with
// CheckPictureSize before any pixel is decoded. The result is upright (a
// JPEG's orientation tag applied) and in RGB colours (CMYK and grey
// converted). A picture of at most 256 colours becomes an 8-bit bitmap
// whose table holds exactly its colours (a palette picture keeps its
// indices and table), any other a 24-bit bitmap. Pixels more than half
// transparent become the bitmap's transparent colour, one the picture does
// not use otherwise, and the bitmap is in transparent mode.
// Throws GIFException with the library's reason when it cannot decode.
Bitmap DecodePicture(std::span<const std::uint8_t> bytes, const std::string& coder);

// DecodePicture as the media module carries it out with GraphicsMagick.
using DecodePictureFunction = void(std::span<const std::uint8_t> bytes, const std::string& coder, Bitmap& picture);
inline constexpr const char* kDecodePicture = "avuz_media_decode_picture";

} // namespace avuz
