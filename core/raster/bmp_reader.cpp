/*
 * Parses a BMP file held in memory into a Bitmap. ReadHeader checks the signature, header size,
 * dimensions and size limits, and CheckCompression rejects combinations the decoders cannot
 * handle. Indexed files have their colour table read next. Then one of three decoders fills the
 * bitmap: run-length for RLE8 and RLE4, per-pixel mask extraction for unusual bit fields, or row
 * copies otherwise. Failures throw BmpError.
 */
#include "raster/bmp_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace avuz {

namespace {

// Values of the header's compression field.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

std::uint32_t Get16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | (std::uint32_t(bytes[at + 1]) << 8);
}

std::uint32_t Get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return Get16(bytes, at) | (Get16(bytes, at + 2) << 16);
}

struct Header {
  std::uint32_t infoSize = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colorsUsed = 0;
  std::uint32_t masks[3] = {0, 0, 0}; // red, green, blue
  // Where the colour table begins: after the info header and any separate masks. Entries take 3
  // bytes after a 12-byte header, else 4.
  std::size_t tableOffset = 0;
  int tableEntrySize = 4;
  std::size_t pixelOffset = 0;
};

// A channel given by a bit mask, scaled to 8 bits.
struct Channel {
  int shift = 0;
  std::uint32_t maximum = 0;

  explicit Channel(std::uint32_t mask) {
    if (mask == 0)
      return;
    // Example: mask 0x7C00 gives shift 10, a run of 5 bits and maximum 31.
    shift = std::countr_zero(mask);
    // Only the contiguous run from the lowest set bit counts.
    const int bits = std::countr_one(mask >> shift);
    maximum = bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << bits) - 1;
  }
  std::uint8_t Extract(std::uint32_t value) const {
    if (maximum == 0)
      return 0;
    // Scales to 0–255 with rounding: for maximum 31, the value 31 gives (7905 + 15) / 31 = 255 and
    // 16 gives 4095 / 31 = 132. The 64-bit product keeps a large maximum from overflowing.
    return std::uint8_t((std::uint64_t((value >> shift) & maximum) * 255 + maximum / 2) / maximum);
  }
};

Header ReadHeader(std::span<const std::uint8_t> file) {
  // 14 bytes of file header plus the smallest info header, which is 12 bytes.
  if (file.size() < 14 + 12)
    throw BmpError("file too short");
  if (file[0] != 'B' || file[1] != 'M')
    throw BmpError("missing BM signature");
  Header h;
  h.pixelOffset = Get32(file, 10);
  h.infoSize = Get32(file, 14);
  const std::size_t info = 14;
  if (h.infoSize == 12) {
    // The 12-byte header holds 16-bit sizes and no compression or colour count, so those keep
    // their defaults.
    h.width = Get16(file, info + 4);
    // Read as signed so that a negative height can mark a top-down picture.
    h.height = std::int16_t(Get16(file, info + 6));
    h.bitCount = int(Get16(file, info + 10));
    h.tableEntrySize = 3;
  } else if (h.infoSize == 40 || h.infoSize == 52 || h.infoSize == 56 || h.infoSize == 108 || h.infoSize == 124) {
    if (file.size() < info + h.infoSize)
      throw BmpError("truncated header");
    h.width = std::int32_t(Get32(file, info + 4));
    h.height = std::int32_t(Get32(file, info + 8));
    h.bitCount = int(Get16(file, info + 14));
    h.compression = Get32(file, info + 16);
    h.colorsUsed = Get32(file, info + 32);
  } else {
    throw BmpError("unsupported header size " + std::to_string(h.infoSize));
  }
  if (file.size() < info + h.infoSize)
    throw BmpError("truncated header");
  h.tableOffset = info + h.infoSize;
  if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
    // A 40-byte header is followed by the masks; larger headers hold them.
    const std::size_t at = info + 40;
    if (h.infoSize == 40)
      h.tableOffset += h.compression == kAlphaBitFields ? 16 : 12;
    if (file.size() < at + 12)
      throw BmpError("truncated bit fields");
    for (int i = 0; i < 3; ++i)
      h.masks[i] = Get32(file, at + 4 * std::size_t(i));
  }
  // A negative height means the rows are stored top first.
  if (h.height < 0) {
    h.topDown = true;
    h.height = -h.height;
  }
  if (h.width <= 0 || h.height <= 0)
    throw BmpError("invalid dimensions");
  // 64-bit width and height keep the product from overflowing: 32768 by 32768 passes the first
  // tests but exceeds kBmpMaxPixels.
  if (h.width > kBmpMaxDimension || h.height > kBmpMaxDimension || h.width * h.height > kBmpMaxPixels)
    throw BmpError("picture too large");
  return h;
}

PixelFormat FormatOf(const Header& h) {
  switch (h.bitCount) {
  case 1: return PixelFormat::Bits1;
  case 4: return PixelFormat::Bits4;
  case 8: return PixelFormat::Bits8;
  case 16: return PixelFormat::Bits16;
  case 24: return PixelFormat::Bits24;
  case 32: return PixelFormat::Bits32;
  default: throw BmpError("unsupported bit count " + std::to_string(h.bitCount));
  }
}

void CheckCompression(const Header& h) {
  // Plain RGB accepts any supported bit count; RLE8 needs 8 bits, RLE4 needs 4, and bit fields
  // need 16 or 32.
  const bool ok = (h.compression == kRgb && h.bitCount != 0) || (h.compression == kRle8 && h.bitCount == 8) ||
                  (h.compression == kRle4 && h.bitCount == 4) ||
                  ((h.compression == kBitFields || h.compression == kAlphaBitFields) &&
                   (h.bitCount == 16 || h.bitCount == 32));
  if (!ok)
    throw BmpError("unsupported compression " + std::to_string(h.compression) + " for " +
                   std::to_string(h.bitCount) + " bits per pixel");
  if (h.topDown && (h.compression == kRle8 || h.compression == kRle4))
    throw BmpError("compressed pictures cannot be top-down");
}

Palette ReadColorTable(std::span<const std::uint8_t> file, const Header& h) {
  // Example: 8 bits, colours used 0, and 400 bytes between table and pixels gives 256 entries,
  // capped to 100.
  const std::size_t capacity = std::size_t(1) << h.bitCount;
  std::size_t count = h.colorsUsed == 0 ? capacity : std::min<std::size_t>(h.colorsUsed, capacity);
  // Writers that store fewer entries than they declare are common: the
  // table then ends where the pixels begin.
  const std::size_t end = std::min<std::size_t>(h.pixelOffset, file.size());
  const std::size_t available = end > h.tableOffset ? (end - h.tableOffset) / std::size_t(h.tableEntrySize) : 0;
  count = std::min(count, available);
  if (count == 0)
    throw BmpError("missing colour table");
  Palette table(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = h.tableOffset + i * std::size_t(h.tableEntrySize);
    // Entries are stored blue, green, red; a fourth byte, when present, is not read.
    table[i] = {file[at + 2], file[at + 1], file[at], 0};
  }
  return table;
}

// Stored row y of the file is picture row RowOf(y).
int PictureRow(const Header& h, int storedRow) { return h.topDown ? storedRow : int(h.height) - 1 - storedRow; }

std::span<const std::uint8_t> PixelData(std::span<const std::uint8_t> file, const Header& h) {
  // Pixels must start after the table and inside the file, so data is never empty.
  if (h.pixelOffset < h.tableOffset || h.pixelOffset >= file.size())
    throw BmpError("pixel data offset out of range");
  return file.subspan(h.pixelOffset);
}

void ReadUncompressed(std::span<const std::uint8_t> data, const Header& h, Bitmap& bitmap) {
  const std::size_t stride = RowStride(int(h.width), FormatOf(h));
  // Every row but the last needs its full padded stride; the last needs only its pixel bytes, so a
  // file without the last row's padding is accepted.
  if (data.size() < stride * std::size_t(h.height - 1) + (std::size_t(h.width) * std::size_t(h.bitCount) + 7) / 8)
    throw BmpError("truncated pixel data");
  // Copies no more than the smaller of the two strides, and no more than the data left for a short
  // last row.
  const std::size_t rowBytes = std::min(stride, bitmap.Stride());
  for (int y = 0; y < int(h.height); ++y) {
    const std::size_t at = stride * std::size_t(y);
    std::memcpy(bitmap.ScanLine(PictureRow(h, y)), data.data() + at, std::min(rowBytes, data.size() - at));
  }
}

void ReadMasked(std::span<const std::uint8_t> data, const Header& h, Bitmap& bitmap) {
  const std::size_t stride = RowStride(int(h.width), FormatOf(h));
  const int bytes = h.bitCount / 8;
  if (data.size() < stride * std::size_t(h.height - 1) + std::size_t(h.width) * std::size_t(bytes))
    throw BmpError("truncated pixel data");
  const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
  for (int y = 0; y < int(h.height); ++y) {
    const std::uint8_t* row = data.data() + stride * std::size_t(y);
    const int target = PictureRow(h, y);
    for (int x = 0; x < int(h.width); ++x) {
      const std::uint32_t v = bytes == 2 ? Get16(data, std::size_t(row - data.data()) + 2 * std::size_t(x))
                                         : Get32(data, std::size_t(row - data.data()) + 4 * std::size_t(x));
      bitmap.SetRawPixel(x, target, RGB(red.Extract(v), green.Extract(v), blue.Extract(v)));
    }
  }
}

// Run-length coded indices. Pixels outside the picture are dropped and the
// data may end early: what was not coded stays index 0.
void ReadRunLength(std::span<const std::uint8_t> data, const Header& h, Bitmap& bitmap) {
  const bool four = h.compression == kRle4;
  const int width = int(h.width);
  const int height = int(h.height);
  int x = 0;
  int y = 0; // stored row, bottom-up
  // Writes only inside the picture but always advances x, so coded pixels past the right edge are
  // skipped.
  auto put = [&](unsigned index) {
    if (x < width && y < height)
      bitmap.SetRawPixel(x, height - 1 - y, index);
    ++x;
  };
  std::size_t at = 0;
  while (at + 1 < data.size() && y < height) {
    const unsigned count = data[at];
    const unsigned value = data[at + 1];
    at += 2;
    // Encoded run of count pixels from one byte. In RLE4 the byte's two nibbles alternate, high
    // first, so count 3 of 0x12 gives 1, 2, 1.
    if (count > 0) {
      for (unsigned i = 0; i < count && x < width; ++i)
        put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) { // end of line
      x = 0;
      ++y;
    } else if (value == 1) { // end of picture
      break;
    } else if (value == 2) { // delta
      if (at + 1 >= data.size())
        break;
      // Moves right and up in stored rows; moving past the last row ends the loop.
      x += data[at];
      y += data[at + 1];
      at += 2;
    } else { // absolute run, padded to a 16-bit boundary
      // Absolute run of value pixels: in RLE4, 5 pixels take 3 bytes and the step is rounded up to
      // 4.
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      if (at + bytes > data.size())
        break;
      for (unsigned i = 0; i < value; ++i)
        put(four ? ((i & 1) ? data[at + i / 2] & 0x0F : data[at + i / 2] >> 4) : data[at + i]);
      at += (bytes + 1) & ~std::size_t(1);
    }
  }
}

bool IsStandard16(const Header& h, PixelFormat& format) {
  // Uncompressed 16-bit pixels are 5-5-5 by definition; the format is passed back through the
  // reference.
  if (h.compression == kRgb || (h.masks[0] == 0x7C00 && h.masks[1] == 0x03E0 && h.masks[2] == 0x001F)) {
    format = PixelFormat::Bits15;
    return true;
  }
  if (h.masks[0] == 0xF800 && h.masks[1] == 0x07E0 && h.masks[2] == 0x001F) {
    format = PixelFormat::Bits16;
    return true;
  }
  return false;
}

bool IsStandard32(const Header& h) {
  return h.compression == kRgb || (h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF);
}

} // namespace

Bitmap ReadBmp(std::span<const std::uint8_t> file) {
  const Header h = ReadHeader(file);
  PixelFormat format = FormatOf(h);
  CheckCompression(h);
  Palette table;
  if (IsIndexed(format))
    table = ReadColorTable(file, h);
  const std::span<const std::uint8_t> data = PixelData(file, h);

  // Masked files are decoded into 24- or 32-bit colours, so format is replaced before the bitmap
  // is made.
  const bool masked = (h.bitCount == 16 && !IsStandard16(h, format)) || (h.bitCount == 32 && !IsStandard32(h));
  if (masked)
    format = h.bitCount == 16 ? PixelFormat::Bits24 : PixelFormat::Bits32;
  Bitmap bitmap(int(h.width), int(h.height), format);
  if (IsIndexed(format))
    bitmap.SetColorTable(std::move(table));

  if (h.compression == kRle8 || h.compression == kRle4)
    ReadRunLength(data, h, bitmap);
  else if (masked)
    ReadMasked(data, h, bitmap);
  else
    ReadUncompressed(data, h, bitmap);
  return bitmap;
}

} // namespace avuz
