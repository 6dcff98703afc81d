/*
 * Builds the bytes of a BMP file from hand-set fields, so tests can hand the reader headers of
 * every size, with or without masks and palettes. BuildBmp works out the pixel offset from the
 * header size, the mask count and the palette size. It writes the 14-byte file header, then either
 * the 12-byte core header of 16-bit fields or a longer header of 32-bit fields padded with zeros
 * to its declared size. The palette and the pixel bytes follow exactly as given.
 */
#include "support/raster_bmp_builder.h"

namespace avuz::test {

namespace {

// Little-endian, low byte first; only the low 16 bits of v are written.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

} // namespace

std::vector<std::uint8_t> BuildBmp(const BmpFields& f) {
  // A 12-byte header is the core form, with 16-bit width and height and 3-byte palette entries.
  const bool core = f.headerSize == 12;
  // Masks add to the offset only when they follow a 40-byte header; a larger header holds them
  // inside its own bytes. For example, three masks after 40 bytes add 12.
  const std::size_t maskBytes = f.headerSize == 40 ? 4 * f.masks.size() : 0;
  const std::size_t tableBytes = f.table.size() * (core ? 3 : 4);
  // Example: a 40-byte header, no masks and a 2-entry table give 14 + 40 + 0 + 8 = 62.
  const std::size_t pixelOffset = 14 + std::size_t(f.headerSize) + maskBytes + tableBytes;

  std::vector<std::uint8_t> out{'B', 'M'};
  Put32(out, std::uint32_t(pixelOffset + f.pixels.size()));
  // Two reserved 16-bit fields, both zero.
  Put32(out, 0);
  Put32(out, std::uint32_t(pixelOffset));
  Put32(out, std::uint32_t(f.headerSize));
  if (core) {
    Put16(out, std::uint32_t(f.width));
    Put16(out, std::uint32_t(f.height));
    Put16(out, 1);
    Put16(out, std::uint32_t(f.bitCount));
  } else {
    Put32(out, std::uint32_t(f.width));
    Put32(out, std::uint32_t(f.height));
    Put16(out, 1);
    Put16(out, std::uint32_t(f.bitCount));
    Put32(out, f.compression);
    Put32(out, std::uint32_t(f.pixels.size()));
    // Horizontal and vertical resolution, in pixels per metre, the same both ways.
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, f.colorsUsed);
    Put32(out, 0);
    const std::size_t headerEnd = 14 + std::size_t(f.headerSize);
    // Past the first 40 bytes the masks sit inside the header, from file byte 54 on; the zero
    // padding below fills whatever the header has left.
    if (f.headerSize > 40)
      for (std::uint32_t mask : f.masks)
        Put32(out, mask);
    // Example: a 108-byte header with three masks stands at 66 bytes here and is padded to 122.
    while (out.size() < headerEnd)
      out.push_back(0);
    // After a 40-byte header the masks come between the header and the palette, as maskBytes
    // counted them.
    if (f.headerSize == 40)
      for (std::uint32_t mask : f.masks)
        Put32(out, mask);
  }
  // Entries are stored blue, green, red; the 4-byte form adds a reserved zero.
  for (const PaletteEntry& e : f.table) {
    out.push_back(e.blue);
    out.push_back(e.green);
    out.push_back(e.red);
    if (!core)
      out.push_back(0);
  }
  out.insert(out.end(), f.pixels.begin(), f.pixels.end());
  return out;
}

} // namespace avuz::test
