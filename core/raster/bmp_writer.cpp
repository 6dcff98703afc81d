/*
 * Serialises a Bitmap as an uncompressed bottom-up BMP. The output is a 14-byte file header, a
 * 40-byte info header, the colour table, then the padded rows from the bottom up. Formats the file
 * cannot hold directly are converted on a copy first.
 */
#include "raster/bmp_writer.h"

#include <cstring>

#include "raster/bmp_reader.h"

namespace avuz {

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(std::uint8_t(value));
  out.push_back(std::uint8_t(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

PixelFormat StoredFormat(PixelFormat format) {
  switch (format) {
  case PixelFormat::Bits15:
  case PixelFormat::Bits16: return PixelFormat::Bits24;
  case PixelFormat::Device: return PixelFormat::Bits32;
  default: return format;
  }
}

} // namespace

std::vector<std::uint8_t> WriteBmp(const Bitmap& bitmap) {
  if (bitmap.Empty())
    throw BmpError("cannot write an empty picture");
  const PixelFormat format = StoredFormat(bitmap.Format());
  Bitmap converted;
  const Bitmap* pixels = &bitmap;
  // Device pixels already share the 32-bit layout, so they are written without conversion.
  if (format != bitmap.Format() && format != PixelFormat::Bits32) {
    converted = bitmap;
    converted.SetPixelFormat(format);
    pixels = &converted;
  }
  const Palette& table = pixels->ColorTable();
  const std::size_t stride = RowStride(bitmap.Width(), format);
  // Size of the info header plus the table at 4 bytes per entry, which places the pixels at 14 +
  // infoSize.
  const std::uint32_t infoSize = 40 + 4 * std::uint32_t(table.size());
  const std::uint32_t imageSize = std::uint32_t(stride * std::size_t(bitmap.Height()));

  std::vector<std::uint8_t> out;
  out.reserve(14 + infoSize + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 14 + infoSize + imageSize);
  Put32(out, 0);
  Put32(out, 14 + infoSize);
  Put32(out, 40);
  Put32(out, std::uint32_t(bitmap.Width()));
  // A positive height marks the rows as bottom-up.
  Put32(out, std::uint32_t(bitmap.Height()));
  Put16(out, 1);
  Put16(out, unsigned(BitsPerPixel(format)));
  Put32(out, 0);
  Put32(out, imageSize);
  Put32(out, 2835); // 72 dots per inch
  Put32(out, 2835);
  // Colours used equals the table length, so readers take the table's true size.
  Put32(out, std::uint32_t(table.size()));
  Put32(out, 0);
  for (const PaletteEntry& entry : table) {
    out.push_back(entry.blue);
    out.push_back(entry.green);
    out.push_back(entry.red);
    out.push_back(0);
  }
  for (int y = bitmap.Height() - 1; y >= 0; --y) {
    const std::uint8_t* row = pixels->ScanLine(y);
    out.insert(out.end(), row, row + stride);
  }
  return out;
}

} // namespace avuz
