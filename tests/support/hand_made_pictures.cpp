/*
 * Assembles complete files byte by byte: an icon, a Utah RLE picture, a WordPerfect graphic and a
 * placeable metafile. Every multi-byte field goes through PutLittleEndian, and each builder
 * returns the whole file as one vector. The first three take their pixels from a TestPicture
 * through At(x, y); the metafile is drawn from two colours alone. Row order differs by format: the
 * icon and the RLE picture run bottom-up, while the WPG bitmap runs top-down.
 */
#include "support/hand_made_pictures.h"

#include <algorithm>
#include <map>

namespace avuz::test {

namespace {

// Writes the low size bytes of value, lowest first: 0xCC52 with size 2 gives 0x52, 0xCC.
void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes.push_back(std::uint8_t(value >> (8 * i)));
}

// Channel 0 is red, 1 is green and any other value is blue.
std::uint8_t Channel(TColor color, int channel) {
  return channel == 0 ? GetRValue(color) : channel == 1 ? GetGValue(color) : GetBValue(color);
}

} // namespace

std::vector<std::uint8_t> IconBytes(const TestPicture& picture, const std::vector<bool>& masked) {
  const int w = picture.width, h = picture.height;
  // Both kinds of row pad to four bytes. For width 5, the 15 pixel bytes pad to 16 and the 5-bit
  // mask row pads to 4 bytes.
  const int pixelRow = (w * 3 + 3) / 4 * 4, maskRow = (w + 31) / 32 * 4;
  std::vector<std::uint8_t> image;
  // Writes a 40-byte bitmap info header. Its height is doubled because the colour rows and the
  // mask rows are stacked under it.
  PutLittleEndian(image, 40, 4), PutLittleEndian(image, std::uint32_t(w), 4);
  PutLittleEndian(image, std::uint32_t(2 * h), 4), PutLittleEndian(image, 1, 2), PutLittleEndian(image, 24, 2);
  PutLittleEndian(image, 0, 4), PutLittleEndian(image, std::uint32_t((pixelRow + maskRow) * h), 4);
  image.resize(image.size() + 16); // resolution and colour counts: none
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const TColor c = picture.At(x, y);
      // Each pixel is stored as blue, green, red.
      image.insert(image.end(), {GetBValue(c), GetGValue(c), GetRValue(c)});
    }
    image.resize(image.size() + std::size_t(pixelRow - w * 3));
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(maskRow));
    for (int x = 0; x < w; ++x)
      if (masked[std::size_t(y * w + x)])
        row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    image.insert(image.end(), row.begin(), row.end());
  }
  // Holds the directory (reserved, type 1, one image), then its entry with width and height as
  // single bytes, no palette, one plane and 24 bits.
  std::vector<std::uint8_t> icon{0, 0, 1, 0, 1, 0, std::uint8_t(w), std::uint8_t(h), 0, 0, 1, 0, 24, 0};
  PutLittleEndian(icon, std::uint32_t(image.size()), 4);
  // The image starts right after the 6-byte directory and the 16-byte entry.
  PutLittleEndian(icon, 22, 4);
  icon.insert(icon.end(), image.begin(), image.end());
  return icon;
}

std::vector<std::uint8_t> UtahRleBytes(const TestPicture& picture) {
  enum : std::uint8_t { kSkipLines = 1, kSetColor = 2, kByteData = 5, kEndOfImage = 7 };
  constexpr int kChannels = 3;
  std::vector<std::uint8_t> rle;
  PutLittleEndian(rle, 0xCC52, 2);
  PutLittleEndian(rle, 0, 4); // placed at the origin
  PutLittleEndian(rle, std::uint32_t(picture.width), 2);
  PutLittleEndian(rle, std::uint32_t(picture.height), 2);
  // No flags; three 8-bit channels; no colour map; a black background,
  // whose odd length keeps the header even.
  rle.insert(rle.end(), {0, kChannels, 8, 0, 0, 0, 0, 0});
  // Scanlines go bottom row first.
  for (int y = picture.height - 1; y >= 0; --y) {
    for (int channel = 0; channel < kChannels; ++channel) {
      // For each channel, selects it and then writes one literal run whose count is stored minus
      // one, so width 5 writes 4.
      rle.insert(rle.end(), {kSetColor, std::uint8_t(channel), kByteData, std::uint8_t(picture.width - 1)});
      for (int x = 0; x < picture.width; ++x)
        rle.push_back(Channel(picture.At(x, y), channel));
      // A run of odd length gets a pad byte to keep the stream on even bytes.
      if (picture.width % 2)
        rle.push_back(0);
    }
    // Skipping one line moves on to the next scanline.
    rle.insert(rle.end(), {kSkipLines, 1});
  }
  rle.insert(rle.end(), {kEndOfImage, 0});
  return rle;
}

std::vector<std::uint8_t> WpgBytes(const TestPicture& picture) {
  enum : std::uint8_t { kBitmap = 0x0B, kColorMap = 0x0E, kStart = 0x0F, kEnd = 0x10 };
  // Colours get slots in first-appearance order, and duplicates share the first slot. Pixels are
  // written as those slot numbers.
  std::map<TColor, std::uint8_t> slots;
  std::vector<TColor> colors;
  for (TColor color : picture.colors)
    if (slots.emplace(color, std::uint8_t(colors.size())).second)
      colors.push_back(color);

  std::vector<std::uint8_t> wpg{0xFF, 'W', 'P', 'C'};
  // Records start at 16: the four signature bytes, this offset and eight more header bytes.
  PutLittleEndian(wpg, 16, 4);
  wpg.insert(wpg.end(), {1, 0x16, 1, 0, 0, 0, 0, 0});
  // Record lengths below 255 take one byte.
  auto record = [&wpg](std::uint8_t type, const std::vector<std::uint8_t>& body) {
    wpg.push_back(type);
    wpg.push_back(std::uint8_t(body.size()));
    wpg.insert(wpg.end(), body.begin(), body.end());
  };
  std::vector<std::uint8_t> start{1, 0};
  PutLittleEndian(start, std::uint32_t(picture.width * 16), 2);
  PutLittleEndian(start, std::uint32_t(picture.height * 16), 2);
  record(kStart, start);
  std::vector<std::uint8_t> map;
  PutLittleEndian(map, 0, 2);
  // Holds start index 0, then the number of entries, then their RGB triples.
  PutLittleEndian(map, std::uint32_t(colors.size()), 2);
  for (TColor color : colors)
    map.insert(map.end(), {GetRValue(color), GetGValue(color), GetBValue(color)});
  record(kColorMap, map);
  std::vector<std::uint8_t> bitmap;
  for (int value : {picture.width, picture.height, 8, 75, 75})
    PutLittleEndian(bitmap, std::uint32_t(value), 2);
  // Each row is one literal run of its bytes, top row first.
  for (int y = 0; y < picture.height; ++y) {
    // A 4×4 picture gives a bitmap body of 10 + 4 × 5 = 30 bytes, which fits the one-byte length.
    bitmap.push_back(std::uint8_t(picture.width));
    for (int x = 0; x < picture.width; ++x)
      bitmap.push_back(slots[picture.At(x, y)]);
  }
  record(kBitmap, bitmap);
  record(kEnd, {});
  return wpg;
}

std::vector<std::uint8_t> WmfBytes(int width, int height, TColor left, TColor right) {
  std::vector<std::uint8_t> wmf;
  // The placeable header: key, bounds, units per inch, checksum of the ten
  // words before it.
  PutLittleEndian(wmf, 0x9AC6CDD7, 4);
  // The bounds run from (0, 0) to (width, height); the two trailing zeros are the reserved double
  // word.
  for (int value : {0, 0, 0, width, height, 72, 0, 0})
    PutLittleEndian(wmf, std::uint32_t(value), 2);
  std::uint16_t checksum = 0;
  for (std::size_t i = 0; i < wmf.size(); i += 2)
    checksum ^= std::uint16_t(wmf[i] | wmf[i + 1] << 8);
  PutLittleEndian(wmf, checksum, 2);

  std::vector<std::uint8_t> records;
  std::uint32_t longest = 0;
  auto record = [&records, &longest](std::uint16_t function, std::initializer_list<std::uint16_t> words) {
    // Record sizes count 16-bit words: the 4-byte size and the function make 3, plus one per
    // parameter.
    const auto size = std::uint32_t(3 + words.size());
    longest = std::max(longest, size);
    PutLittleEndian(records, size, 4);
    PutLittleEndian(records, function, 2);
    for (std::uint16_t word : words)
      PutLittleEndian(records, word, 2);
  };
  enum : std::uint16_t {
    kSetWindowOrigin = 0x020B, kSetWindowExtent = 0x020C, kSelectObject = 0x012D, kDeleteObject = 0x01F0,
    kCreatePen = 0x02FA, kCreateBrush = 0x02FC, kRectangle = 0x041B, kEndOfFile = 0
  };
  constexpr std::uint16_t kNullPen = 5, kSolidBrush = 0;
  const auto w = std::uint16_t(width), h = std::uint16_t(height), half = std::uint16_t(width / 2);
  auto brush = [&record](TColor color) {
    // The colour goes in as two words, low word first, followed by a hatch of 0.
    record(kCreateBrush, {kSolidBrush, std::uint16_t(color & 0xFFFF), std::uint16_t(color >> 16), 0});
  };
  record(kSetWindowOrigin, {0, 0});
  // Parameters are stored last first, y before x, so this extent is width by height.
  record(kSetWindowExtent, {h, w});
  // The pen takes object slot 0 and the first brush slot 1. Deleting brush 1 frees that slot for
  // the second brush, so both selects use 1.
  record(kCreatePen, {kNullPen, 0, 0, 0, 0});
  record(kSelectObject, {0});
  brush(left);
  record(kSelectObject, {1});
  // Rectangle parameters run bottom, right, top, left. Width 10 gives half 5, so the two
  // rectangles fill x 0–5 and 5–10.
  record(kRectangle, {h, half, 0, 0});
  record(kDeleteObject, {1});
  brush(right);
  record(kSelectObject, {1});
  record(kRectangle, {h, w, 0, half});
  record(kEndOfFile, {});

  // The header is written after the records because its file size and longest record depend on
  // them: type 1, 9 header words, version 0x0300.
  constexpr std::uint16_t kHeaderWords = 9;
  for (int value : {1, int(kHeaderWords), 0x0300})
    PutLittleEndian(wmf, std::uint32_t(value), 2);
  // The file size is in words: the header plus the records, and every record is an even number of
  // bytes.
  PutLittleEndian(wmf, std::uint32_t(kHeaderWords + records.size() / 2), 4);
  PutLittleEndian(wmf, 2, 2); // pen and brush
  PutLittleEndian(wmf, longest, 4);
  PutLittleEndian(wmf, 0, 2);
  wmf.insert(wmf.end(), records.begin(), records.end());
  return wmf;
}

} // namespace avuz::test
