/*
 * Converts the editor's Bitmap and TColor values to Qt's QImage and QColor for the screen. The
 * masked conversion reuses the plain one, then clears the masked pixels to transparent.
 */
#include "bitmap_image.h"

#include <algorithm>
#include <cstring>

#include "raster/bitmap.h"

namespace avuz {

namespace {

// Builds an opaque QRgb from the three channels a TColor carries.
QRgb ToQRgb(TColor color) { return qRgb(GetRValue(color), GetGValue(color), GetBValue(color)); }

} // namespace

QColor ToQColor(TColor color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

TColor FromQColor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

QImage ToQImage(const Bitmap& bitmap) {
  // An empty bitmap gives a null QImage, which the masked variant converts and then loops over as
  // zero rows.
  if (bitmap.Empty())
    return {};
  const int width = bitmap.Width(), height = bitmap.Height();
  if (bitmap.Format() == PixelFormat::Bits8) {
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (const PaletteEntry& entry : bitmap.ColorTable())
      table.append(qRgb(entry.red, entry.green, entry.blue));
    // Indices beyond a short table show black rather than reading past it.
    while (table.size() < 256)
      table.append(qRgb(0, 0, 0));
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
      std::memcpy(image.scanLine(y), bitmap.ScanLine(y), std::size_t(width));
    return image;
  }
  QImage image(width, height, QImage::Format_RGB32);
  const bool trueColor = bitmap.Format() == PixelFormat::Bits32 || bitmap.Format() == PixelFormat::Device;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    if (trueColor) {
      // Blue, green, red, alpha bytes are a QRgb already; playback shows a
      // screenful per frame this way.
      const auto* source = reinterpret_cast<const std::uint32_t*>(bitmap.ScanLine(y));
      for (int x = 0; x < width; ++x)
        row[x] = source[x] | 0xFF000000u;
      continue;
    }
    // Any other direct format goes through Pixel, which is slower but does not depend on its byte
    // layout.
    for (int x = 0; x < width; ++x)
      row[x] = ToQRgb(bitmap.Pixel(x, y));
  }
  return image;
}

QImage ToQImage(const Bitmap& bitmap, const Bitmap& mask) {
  QImage image = ToQImage(bitmap).convertToFormat(QImage::Format_ARGB32);
  // Only the overlap of image and mask is masked, so a smaller mask is never read past its edge.
  const int width = std::min(image.width(), mask.Width());
  const int height = std::min(image.height(), mask.Height());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x)
      if (mask.RawPixel(x, y))
        row[x] = qRgba(0, 0, 0, 0);
  }
  return image;
}

} // namespace avuz
