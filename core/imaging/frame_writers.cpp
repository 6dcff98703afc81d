#include "imaging/frame_writers.h"

#include "color/reduce_colors.h"
#include "gif/gif_image.h"
#include "raster/bmp_writer.h"

namespace avuz {

namespace {

Bitmap As24Bits(const Bitmap& picture) {
  if (picture.Format() != PixelFormat::Bits32 && picture.Format() != PixelFormat::Device) {
    Bitmap copy = picture;
    copy.SetPixelFormat(PixelFormat::Bits24);
    return copy;
  }
  // The composited pictures come at 32 bits; this is the hot path of an
  // export, worth a loop without per-pixel dispatch.
  Bitmap copy(picture.Width(), picture.Height(), PixelFormat::Bits24);
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* source = picture.ScanLine(y);
    std::uint8_t* target = copy.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x, source += 4, target += 3) {
      target[0] = source[0];
      target[1] = source[1];
      target[2] = source[2];
    }
  }
  return copy;
}

} // namespace

std::vector<std::uint8_t> EncodeBmpFrame(const Bitmap& picture, bool monochrome) {
  Bitmap copy = As24Bits(picture);
  if (!monochrome)
    return WriteBmp(copy);
  // The same black and white as the GIF export's monochrome palette.
  const Bitmap reduced = ReduceBitmapColors(copy, pmMonochrome, dsNearest, 1);
  Bitmap mono(reduced.Width(), reduced.Height(), PixelFormat::Bits1);
  mono.SetColorTable({MakeEntry(RGB(0, 0, 0)), MakeEntry(RGB(255, 255, 255))});
  for (int y = 0; y < reduced.Height(); ++y)
    for (int x = 0; x < reduced.Width(); ++x)
      mono.SetRawPixel(x, y, reduced.Pixel(x, y) == RGB(255, 255, 255) ? 1 : 0);
  return WriteBmp(mono);
}

std::unique_ptr<TGIFImage> MakeGifFrameDocument(const Bitmap& picture, const GifPalette& palette) {
  auto document = std::make_unique<TGIFImage>();
  document->PaletteMethod = palette.method;
  document->SetPaletteBits(palette.bits);
  // At 24 bits the chosen palette does the reduction; an indexed picture
  // would keep its own colours.
  Bitmap source = As24Bits(picture);
  Bitmap reduced = ReduceBitmapColors(source, palette.method, document->DitherStyle, palette.bits);
  document->AddFrame(reduced);
  return document;
}

} // namespace avuz
