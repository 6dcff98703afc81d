/*
 * Stores pixels in one zero-initialised byte vector of padded rows, and translates between stored
 * values and colours for each format. SetSize fixes the geometry and clears the content. RawPixel
 * and SetRawPixel pack and unpack one pixel, while Pixel and SetPixel add the table lookup or
 * nearest-entry search for indexed formats. SetPixelFormat converts through a temporary bitmap of
 * the new format and then takes over its storage.
 */
#include "raster/bitmap.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "raster/system_palettes.h"

namespace avuz {

namespace {

// Indexed formats get a ready table so that SetPixel has entries to match; direct formats get
// none.
Palette DefaultTable(PixelFormat format) {
  switch (format) {
  case PixelFormat::Bits1: return {{0, 0, 0, 0}, {255, 255, 255, 0}};
  case PixelFormat::Bits4: return SixteenColorPalette();
  case PixelFormat::Bits8: return HalftonePalette();
  default: return {};
  }
}

// Widens a 5- or 6-bit channel by repeating its top bits in the low ones, so the maximum maps to
// 255: 31 gives 248 | 7 = 255, and 16 gives 132.
std::uint8_t Expand5(unsigned v) { return std::uint8_t((v << 3) | (v >> 2)); }
std::uint8_t Expand6(unsigned v) { return std::uint8_t((v << 2) | (v >> 4)); }

} // namespace

std::size_t RowStride(int width, PixelFormat format) {
  // Rounds the bit count up to whole 32-bit words: width 3 at 24 bits is 72 bits, (72 + 31) / 32 =
  // 3 words, which is 12 bytes.
  return (std::size_t(width) * std::size_t(BitsPerPixel(format)) + 31) / 32 * 4;
}

Bitmap::Bitmap(int width, int height, PixelFormat format) : format_(format), table_(DefaultTable(format)) {
  SetSize(width, height);
}

void Bitmap::SetSize(int width, int height) {
  if (width < 0 || height < 0)
    throw std::invalid_argument("Bitmap size must not be negative");
  // A zero in either dimension empties both, so the stride and buffer size agree with Empty().
  if (width == 0 || height == 0)
    width = height = 0;
  width_ = width;
  height_ = height;
  stride_ = RowStride(width, format_);
  pixels_.assign(stride_ * std::size_t(height), 0);
}

std::vector<std::uint8_t> Bitmap::ReleasePackedRows() {
  const std::size_t rowBytes = std::size_t(width_) * (BitsPerPixel(format_) / 8);
  // Row 0 is already in place; later rows move forward over the padding in order, and memmove
  // allows the ranges to overlap.
  if (rowBytes != stride_)
    for (int y = 1; y < height_; ++y)
      std::memmove(pixels_.data() + std::size_t(y) * rowBytes, ScanLine(y), rowBytes);
  pixels_.resize(rowBytes * std::size_t(height_));
  std::vector<std::uint8_t> rows = std::move(pixels_);
  pixels_.clear();
  SetSize(0, 0);
  return rows;
}

void Bitmap::SetColorTable(Palette table) {
  const auto capacity = std::size_t(ColorTableCapacity(format_));
  if (table.size() > capacity)
    table.resize(capacity);
  table_ = std::move(table);
}

std::uint32_t Bitmap::RawPixel(int x, int y) const {
  const std::uint8_t* row = ScanLine(y);
  switch (format_) {
  // Sub-byte pixels keep the leftmost pixel in the highest bits; a 4-bit pixel at even x is the
  // high nibble.
  case PixelFormat::Bits1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
  case PixelFormat::Bits4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
  case PixelFormat::Bits8: return row[x];
  case PixelFormat::Bits15: {
    const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
    return RGB(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
  }
  case PixelFormat::Bits16: {
    const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
    return RGB(Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31));
  }
  case PixelFormat::Bits24: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  case PixelFormat::Bits32:
  case PixelFormat::Device: return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
  }
  return 0;
}

void Bitmap::SetRawPixel(int x, int y, std::uint32_t value) {
  std::uint8_t* row = ScanLine(y);
  switch (format_) {
  case PixelFormat::Bits1: {
    const auto bit = std::uint8_t(0x80 >> (x & 7));
    row[x >> 3] = std::uint8_t((value & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
    return;
  }
  case PixelFormat::Bits4:
    row[x >> 1] = std::uint8_t((x & 1) ? (row[x >> 1] & 0xF0) | (value & 0x0F)
                                       : (row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
    return;
  case PixelFormat::Bits8: row[x] = std::uint8_t(value); return;
  case PixelFormat::Bits15: {
    // Keeps only the top bits of each channel, so 255 becomes 31 and 7 becomes 0.
    const unsigned v = ((GetRValue(value) >> 3) << 10) | ((GetGValue(value) >> 3) << 5) | (GetBValue(value) >> 3);
    row[2 * x] = std::uint8_t(v);
    row[2 * x + 1] = std::uint8_t(v >> 8);
    return;
  }
  case PixelFormat::Bits16: {
    const unsigned v = ((GetRValue(value) >> 3) << 11) | ((GetGValue(value) >> 2) << 5) | (GetBValue(value) >> 3);
    row[2 * x] = std::uint8_t(v);
    row[2 * x + 1] = std::uint8_t(v >> 8);
    return;
  }
  case PixelFormat::Bits24:
    row[3 * x] = GetBValue(value);
    row[3 * x + 1] = GetGValue(value);
    row[3 * x + 2] = GetRValue(value);
    return;
  case PixelFormat::Bits32:
  case PixelFormat::Device:
    row[4 * x] = GetBValue(value);
    row[4 * x + 1] = GetGValue(value);
    row[4 * x + 2] = GetRValue(value);
    row[4 * x + 3] = 0;
    return;
  }
}

TColor Bitmap::Pixel(int x, int y) const {
  const std::uint32_t value = RawPixel(x, y);
  if (!IsIndexed(format_))
    return value;
  // An index past the end of the table reads as colour 0.
  return value < table_.size() ? EntryColor(table_[value]) : 0;
}

void Bitmap::SetPixel(int x, int y, TColor color) {
  SetRawPixel(x, y, IsIndexed(format_) ? std::uint32_t(NearestIndex(color)) : ColorToRGB(color));
}

int Bitmap::NearestIndex(TColor color) const { return NearestEntry(table_, color); }

void Bitmap::SetPixelFormat(PixelFormat format) {
  if (format == format_)
    return;
  Bitmap converted(0, 0, format);
  // The current table is kept only when it is non-empty and within the new capacity; otherwise
  // converted keeps its format's default table.
  if (IsIndexed(format) && table_.size() <= std::size_t(ColorTableCapacity(format)) && !table_.empty())
    converted.table_ = table_;
  converted.SetSize(width_, height_);
  // Both 32-bit formats are read and written alike here, so the bytes are copied unchanged.
  const bool sameLayout = BitsPerPixel(format) == 32 && BitsPerPixel(format_) == 32;
  const bool sameIndices = IsIndexed(format) && IsIndexed(format_) && converted.table_ == table_;
  if (sameLayout) {
    converted.pixels_ = pixels_;
  } else {
    TColor lastColor = 0;
    // lastValue starts as the match for colour 0, which is the initial lastColor, so leading black
    // pixels need no search; after that, each run of one colour costs a single search.
    std::uint32_t lastValue = IsIndexed(format) ? std::uint32_t(converted.NearestIndex(0)) : 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        if (sameIndices) {
          converted.SetRawPixel(x, y, RawPixel(x, y));
          continue;
        }
        const TColor color = Pixel(x, y);
        if (IsIndexed(format) && color != lastColor) {
          lastColor = color;
          lastValue = std::uint32_t(converted.NearestIndex(color));
        }
        converted.SetRawPixel(x, y, IsIndexed(format) ? lastValue : color);
      }
  }
  format_ = format;
  stride_ = converted.stride_;
  pixels_ = std::move(converted.pixels_);
  table_ = std::move(converted.table_);
}

} // namespace avuz
