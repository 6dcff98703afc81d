#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/export_settings.h"
#include "raster/bitmap.h"

namespace avuz {

class TGIFImage;

// A BMP file of the picture: 24 bits, or 1 bit black and white with
// monochrome (by brightness, as the monochrome palette reduces).
std::vector<std::uint8_t> EncodeBmpFrame(const Bitmap& picture, bool monochrome);

// A one-frame GIF document of the picture, its colours reduced to the
// palette (nearest colour, no dithering).
std::unique_ptr<TGIFImage> MakeGifFrameDocument(const Bitmap& picture, const GifPalette& palette);

} // namespace avuz
