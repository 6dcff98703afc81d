/*
 * Reads and writes the 40-byte bitmap header field by field in little-endian order, sizes the
 * colour table that follows it, and turns a packed DIB into a Bitmap. PackedDibToBitmap checks the
 * header's claims against the bytes before copying rows, flipping rows that were stored bottom-up.
 * OverlayFormatColors patches a decoded frame's colour table in place from the stream's format
 * block before that conversion.
 */
#include "video/packed_dib.h"

#include <algorithm>
#include <cstring>

#include "common/gif_exception.h"

namespace avuz {

namespace {

// Assembles the bytes lowest first, whatever the host's byte order.
std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t Get16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
void Put32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    p[i] = std::uint8_t(value >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t value) {
  p[0] = std::uint8_t(value);
  p[1] = std::uint8_t(value >> 8);
}

} // namespace

BitmapInfoHeader ReadInfoHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kBitmapInfoHeaderSize)
    throw GIFException("Bitmap header is truncated");
  const std::uint8_t* p = bytes.data();
  BitmapInfoHeader header;
  header.biSize = Get32(p);
  header.biWidth = std::int32_t(Get32(p + 4));
  header.biHeight = std::int32_t(Get32(p + 8));
  header.biPlanes = Get16(p + 12);
  header.biBitCount = Get16(p + 14);
  header.biCompression = Get32(p + 16);
  header.biSizeImage = Get32(p + 20);
  header.biXPelsPerMeter = std::int32_t(Get32(p + 24));
  header.biYPelsPerMeter = std::int32_t(Get32(p + 28));
  header.biClrUsed = Get32(p + 32);
  header.biClrImportant = Get32(p + 36);
  return header;
}

// Mirrors ReadInfoHeader offset for offset; out must have room for 40 bytes.
void WriteInfoHeader(const BitmapInfoHeader& header, std::uint8_t* out) {
  Put32(out, header.biSize);
  Put32(out + 4, std::uint32_t(header.biWidth));
  Put32(out + 8, std::uint32_t(header.biHeight));
  Put16(out + 12, header.biPlanes);
  Put16(out + 14, header.biBitCount);
  Put32(out + 16, header.biCompression);
  Put32(out + 20, header.biSizeImage);
  Put32(out + 24, std::uint32_t(header.biXPelsPerMeter));
  Put32(out + 28, std::uint32_t(header.biYPelsPerMeter));
  Put32(out + 32, header.biClrUsed);
  Put32(out + 36, header.biClrImportant);
}

std::size_t DibColorTableBytes(const BitmapInfoHeader& header) {
  // At 8 bits, biClrUsed 0 gives 256 × 4 = 1024 bytes and biClrUsed 16 gives 64.
  if (header.biBitCount <= 8)
    return 4 * std::size_t(header.biClrUsed != 0 ? header.biClrUsed : 1u << header.biBitCount);
  return header.biCompression == kBiBitFields ? 12 : 0;
}

Bitmap PackedDibToBitmap(std::span<const std::uint8_t> dib) {
  const BitmapInfoHeader header = ReadInfoHeader(dib);
  // Only uncompressed 8-bit and 24-bit layouts with at most 256 colours are converted; a negative
  // width or a zero height is refused.
  if ((header.biBitCount != 8 && header.biBitCount != 24) || header.biCompression != kBiRgb ||
      header.biWidth <= 0 || header.biHeight == 0 || header.biClrUsed > 256)
    throw GIFException("Unsupported video frame layout");
  const bool bottomUp = header.biHeight > 0;
  const int width = header.biWidth;
  // Computed in 64 bits, so negating the most negative height cannot overflow.
  const std::int64_t rowCount = bottomUp ? header.biHeight : -std::int64_t(header.biHeight);
  const PixelFormat format = header.biBitCount == 8 ? PixelFormat::Bits8 : PixelFormat::Bits24;
  const std::size_t tableBytes = DibColorTableBytes(header);
  const std::size_t stride = RowStride(width, format);
  // The first test bounds rowCount, the second keeps the next subtraction from wrapping, and the
  // last divides instead of multiplying stride by the row count; dib.size() is at least 40 here
  // because ReadInfoHeader checked it.
  if (rowCount > std::int64_t(dib.size()) || dib.size() - kBitmapInfoHeaderSize < tableBytes ||
      (dib.size() - kBitmapInfoHeaderSize - tableBytes) / stride < std::size_t(rowCount))
    throw GIFException("Video frame is truncated");
  const int height = int(rowCount);

  Bitmap bitmap(width, height, format);
  if (format == PixelFormat::Bits8) {
    // At most 256 entries, since biClrUsed was limited and 8 bits with biClrUsed 0 gives 256.
    Palette table(tableBytes / 4);
    const std::uint8_t* entry = dib.data() + kBitmapInfoHeaderSize;
    for (PaletteEntry& color : table) {
      // DIB entries store blue, green, red, reserved, and are reordered here to red, green, blue.
      color = {entry[2], entry[1], entry[0], 0};
      entry += 4;
    }
    bitmap.SetColorTable(std::move(table));
  }
  const std::uint8_t* rows = dib.data() + kBitmapInfoHeaderSize + tableBytes;
  // Only the pixel bytes are copied, skipping any row padding in stride: a width of 3 at 24 bits
  // copies 9 bytes.
  const std::size_t rowBytes = std::size_t(width) * (header.biBitCount / 8);
  // Bottom-up rows are flipped: with height 2, output row 0 comes from the second stored row.
  for (int y = 0; y < height; ++y)
    std::memcpy(bitmap.ScanLine(y), rows + std::size_t(bottomUp ? height - 1 - y : y) * stride, rowBytes);
  return bitmap;
}

void OverlayFormatColors(std::span<std::uint8_t> frame, std::span<const std::uint8_t> format) {
  const BitmapInfoHeader frameHeader = ReadInfoHeader(frame);
  const BitmapInfoHeader formatHeader = ReadInfoHeader(format);
  // A 24-bit frame has no table to patch, and a format block with biClrUsed 0 has no colours to
  // give.
  if (frameHeader.biBitCount > 8 || formatHeader.biClrUsed == 0)
    return;
  // Both ReadInfoHeader calls already required 40 bytes, so these subtractions cannot wrap.
  const std::size_t formatBytes = std::min<std::size_t>(std::size_t(formatHeader.biClrUsed) * 4,
                                                        format.size() - kBitmapInfoHeaderSize);
  const std::size_t frameBytes =
      std::min(DibColorTableBytes(frameHeader), frame.size() - kBitmapInfoHeaderSize);
  // The count is rounded down to whole 4-byte entries, so 1022 available bytes copy 1020, which is
  // 255 entries.
  std::memcpy(frame.data() + kBitmapInfoHeaderSize, format.data() + kBitmapInfoHeaderSize,
              std::min(formatBytes, frameBytes) & ~std::size_t(3));
}

} // namespace avuz
