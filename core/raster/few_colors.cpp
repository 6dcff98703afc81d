/*
 * Turns a direct-colour picture with at most 256 distinct colours into an 8-bit one. 15-, 16- and
 * 32-bit pictures are widened to a 24-bit copy and indexed there. A first pass collects each new
 * colour into the table, and a second pass writes every pixel's table index. A 257th colour ends
 * the work and leaves the picture untouched.
 */
#include "raster/few_colors.h"

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "raster/palette.h"
#include "raster/pixel_format.h"

namespace avuz {

namespace {

constexpr int kMaxTableColors = 256;

} // namespace

void IndexFewColors(Bitmap& picture) {
  const PixelFormat format = picture.Format();
  if (format != PixelFormat::Bits15 && format != PixelFormat::Bits16 && format != PixelFormat::Bits24 &&
      format != PixelFormat::Bits32)
    return;
  // The copy replaces the picture only when indexing it succeeded; otherwise the original keeps
  // its own format.
  if (format != PixelFormat::Bits24) {
    Bitmap wide = picture;
    wide.SetPixelFormat(PixelFormat::Bits24);
    IndexFewColors(wide);
    if (wide.Format() == PixelFormat::Bits8)
      picture = std::move(wide);
    return;
  }
  std::unordered_map<std::uint32_t, std::uint8_t> slots;
  Palette table;
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      // The key packs the bytes as they lie, blue in the low byte, while the table entry below
      // takes them in red, green, blue order.
      const std::uint32_t key = row[3 * x] | std::uint32_t(row[3 * x + 1]) << 8 | std::uint32_t(row[3 * x + 2]) << 16;
      if (slots.contains(key))
        continue;
      // Reached on the 257th distinct colour, before anything has been written.
      if (int(table.size()) == kMaxTableColors)
        return;
      slots.emplace(key, std::uint8_t(table.size()));
      table.push_back({row[3 * x + 2], row[3 * x + 1], row[3 * x], 0});
    }
  }
  Bitmap indexed(picture.Width(), picture.Height(), PixelFormat::Bits8);
  indexed.SetColorTable(table);
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* row = picture.ScanLine(y);
    std::uint8_t* out = indexed.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x)
      out[x] = slots[row[3 * x] | std::uint32_t(row[3 * x + 1]) << 8 | std::uint32_t(row[3 * x + 2]) << 16];
  }
  indexed.SetTransparent(picture.Transparent());
  indexed.SetTransparentColor(picture.TransparentColor());
  picture = std::move(indexed);
}

} // namespace avuz
