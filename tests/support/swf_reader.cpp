/*
 * Reads SWF bytes with a reader of its own. ReadSwf inflates the body of a "CWS" file with zlib
 * and reads the bit-packed frame rectangle through SwfBitReader. It then reads the 8.8 frame rate
 * and the frame count, and splits the tags by their short or long headers up to the end tag. Tag
 * bodies are decoded on demand: ReadPlacement handles placements and ReadLosslessBitmap handles
 * bitmaps, whose ColorAt reads pixels from the inflated data. Malformed or unexpected input throws
 * std::runtime_error, or std::out_of_range from vector::at.
 */
#include "support/swf_reader.h"

#include <stdexcept>
#include <zlib.h>

#include "common/stream.h"

namespace avuz::test {

namespace {

// Little-endian 16-bit value; at() throws when it runs past the end.
int Word(const std::vector<std::uint8_t>& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }

} // namespace

// Most significant bit first; bit 0 is the top bit of the current byte. Example: from byte 0xA0,
// three bits give 0b101 = 5, and the position moves to the next byte after eight bits.
std::uint32_t SwfBitReader::Unsigned(int n) {
  std::uint32_t value = 0;
  for (int i = 0; i < n; ++i) {
    if (position >= bytes.size())
      throw std::runtime_error("SWF: bits beyond the end");
    value = (value << 1) | ((bytes[position] >> (7 - bit)) & 1);
    if (++bit == 8) {
      bit = 0;
      ++position;
    }
  }
  return value;
}

// Two's complement over n bits: a set top bit subtracts 2^n, so n = 5 and 0b11110 = 30 give 30 -
// 32 = -2. A 0-bit field is 0, which also avoids a shift by -1.
std::int32_t SwfBitReader::Signed(int n) {
  if (n == 0)
    return 0;
  const std::uint32_t value = Unsigned(n);
  return (value >> (n - 1)) & 1 ? std::int32_t(std::int64_t(value) - (std::int64_t(1) << n)) : std::int32_t(value);
}

// The low byte comes first; Align makes a field that follows bit-packed data start on a whole
// byte.
int SwfBitReader::Word() {
  Align();
  const int low = Byte();
  return low | Byte() << 8;
}

// Drops the rest of a partly read byte; on a byte boundary it does nothing.
void SwfBitReader::Align() {
  if (bit != 0) {
    bit = 0;
    ++position;
  }
}

std::vector<std::uint8_t> ZlibInflate(const std::uint8_t* data, std::size_t size, std::size_t expected) {
  // The expected size is used when known; otherwise the buffer starts at four times the input plus
  // 1024 bytes and doubles whenever it fills.
  std::vector<std::uint8_t> out(expected > 0 ? expected : size * 4 + 1024);
  z_stream z{};
  inflateInit(&z);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = uInt(size);
  int result;
  // Each call resumes at total_out, so earlier output is kept across resizes; the loop stops at
  // the first result other than Z_OK.
  do {
    if (z.total_out == out.size())
      out.resize(out.size() * 2);
    z.next_out = out.data() + z.total_out;
    z.avail_out = uInt(out.size() - z.total_out);
    result = inflate(&z, Z_NO_FLUSH);
  } while (result == Z_OK);
  const std::size_t total = z.total_out;
  const std::size_t unused = z.avail_in;
  inflateEnd(&z);
  if (result != Z_STREAM_END)
    throw std::runtime_error("zlib stream damaged");
  // Input left over after the stream end is refused as well as a damaged stream.
  if (unused != 0)
    throw std::runtime_error("bytes after the zlib stream");
  out.resize(total);
  return out;
}

SwfFile ReadSwf(const std::vector<std::uint8_t>& file) {
  SwfFile swf;
  if (file.size() < 8)
    throw std::runtime_error("SWF: too short");
  // Three signature bytes, a version byte, and a 32-bit little-endian length that counts the whole
  // uncompressed file, the 8-byte header included.
  swf.signature.assign(file.begin(), file.begin() + 3);
  swf.version = file[3];
  swf.fileLength = std::uint32_t(file[4] | file[5] << 8 | file[6] << 16 | std::uint32_t(file[7]) << 24);
  // bytes always holds the uncompressed file with its original 8-byte header, so offsets into it
  // match a plain "FWS" file.
  swf.bytes.assign(file.begin(), file.begin() + 8);
  if (swf.signature == "CWS") {
    const auto rest = ZlibInflate(file.data() + 8, file.size() - 8, swf.fileLength - 8);
    swf.bytes.insert(swf.bytes.end(), rest.begin(), rest.end());
  } else {
    swf.bytes = file;
  }
  // The frame rectangle starts at byte 8: a 5-bit field width, then four signed fields in twips.
  SwfBitReader bits{swf.bytes, 8};
  const int n = int(bits.Unsigned(5));
  swf.xmin = bits.Signed(n);
  swf.xmax = bits.Signed(n);
  swf.ymin = bits.Signed(n);
  swf.ymax = bits.Signed(n);
  bits.Align();
  std::size_t at = bits.position;
  // The rate is 8.8 fixed point, with the fraction in the low byte; for example, 0x0A00 is 10.0.
  const int rate = Word(swf.bytes, at);
  swf.frameRate = (rate >> 8) + (rate & 0xFF) / 256.0;
  swf.frameCount = Word(swf.bytes, at + 2);
  at += 4;
  while (at < swf.bytes.size()) {
    // The code is in the upper 10 bits and the length in the lower 6. A length of 63 means a
    // 32-bit length follows; for example, header 0x0040 is code 1 of length 0.
    const int header = Word(swf.bytes, at);
    at += 2;
    SwfTag tag;
    tag.code = header >> 6;
    std::size_t length = header & 63;
    if (length == 63) {
      tag.longHeader = true;
      length = std::size_t(Word(swf.bytes, at)) | std::size_t(Word(swf.bytes, at + 2)) << 16;
      at += 4;
    }
    if (at + length > swf.bytes.size())
      throw std::runtime_error("SWF: tag beyond the end");
    tag.body.assign(swf.bytes.begin() + std::ptrdiff_t(at), swf.bytes.begin() + std::ptrdiff_t(at + length));
    at += length;
    swf.tags.push_back(std::move(tag));
    // Reading stops at the end tag (code 0); anything left after it is refused below.
    if (swf.tags.back().code == 0)
      break;
  }
  if (at != swf.bytes.size())
    throw std::runtime_error("SWF: bytes after the end tag");
  return swf;
}

SwfFile ReadSwfFile(const std::string& path) { return ReadSwf(ReadWholeFile(path)); }

int SwfFile::ShowFrames() const {
  int frames = 0;
  for (const SwfTag& tag : tags)
    frames += tag.code == 1;
  return frames;
}

std::vector<std::pair<int, SwfPlacement>> SwfFile::Placements() const {
  std::vector<std::pair<int, SwfPlacement>> placements;
  // Frames are numbered from 1 and advance at each ShowFrame, so placements before the first one
  // belong to frame 1.
  int frame = 1;
  for (const SwfTag& tag : tags) {
    if (tag.code == 1)
      ++frame;
    else if (tag.code == 26)
      placements.emplace_back(frame, ReadPlacement(tag.body));
  }
  return placements;
}

// Reads the flags byte and the 16-bit depth, then the character id if 0x02 is set; 0x01 marks a
// move. A matrix (0x04) is refused.
SwfPlacement ReadPlacement(const std::vector<std::uint8_t>& body) {
  SwfPlacement placement;
  placement.flags = body.at(0);
  placement.depth = Word(body, 1);
  std::size_t at = 3;
  if (placement.flags & 0x02) {
    placement.character = Word(body, at);
    at += 2;
  }
  if (placement.flags & 0x04)
    throw std::runtime_error("SWF test reader: matrices are not expected");
  if (placement.flags & 0x08) {
    SwfBitReader bits{body, at};
    // A colour transform with alpha: an add flag, a multiply flag and a 4-bit field width. The
    // four multiply terms are skipped, as are the red, green and blue add terms; only the alpha
    // add is kept.
    const bool hasAdd = bits.Unsigned(1), hasMult = bits.Unsigned(1);
    const int n = int(bits.Unsigned(4));
    if (hasMult)
      for (int i = 0; i < 4; ++i)
        bits.Signed(n);
    if (hasAdd) {
      bits.Signed(n);
      bits.Signed(n);
      bits.Signed(n);
      placement.hasAlphaAdd = true;
      placement.alphaAdd = bits.Signed(n);
    }
    bits.Align();
    at = bits.position;
  }
  // Any other flag bit leaves bytes unread, and the placement is refused here.
  if (at != body.size())
    throw std::runtime_error("SWF: placement body not consumed");
  return placement;
}

// Collects every code-20 tag in file order.
std::vector<SwfLosslessBitmap> LosslessBitmaps(const SwfFile& swf) {
  constexpr int kDefineBitsLossless2 = 20;
  std::vector<SwfLosslessBitmap> bitmaps;
  for (const auto& tag : swf.tags)
    if (tag.code == kDefineBitsLossless2)
      bitmaps.push_back(ReadLosslessBitmap(tag.body));
  return bitmaps;
}

// The body holds the id, a format byte, width and height; format 3 adds a byte holding the table
// size less one.
SwfLosslessBitmap ReadLosslessBitmap(const std::vector<std::uint8_t>& body) {
  SwfLosslessBitmap bitmap;
  bitmap.id = Word(body, 0);
  bitmap.format = body.at(2);
  bitmap.width = Word(body, 3);
  bitmap.height = Word(body, 5);
  std::size_t at = 7;
  std::size_t expected;
  if (bitmap.format == 3) {
    bitmap.tableSize = body.at(7) + 1;
    at = 8;
    // Format 3 holds 3 bytes an entry plus rows padded to 4 bytes. Example: one colour at 100 x 50
    // gives 3 + 100 * 50 = 5003, while a width of 5 pads each row to 8.
    expected = std::size_t(bitmap.tableSize) * 3 + std::size_t((bitmap.width + 3) / 4 * 4) * bitmap.height;
  } else {
    expected = std::size_t(bitmap.width) * bitmap.height * 4;
  }
  bitmap.data = ZlibInflate(body.data() + at, body.size() - at, expected);
  // The inflated data must match the size the header implies exactly.
  if (bitmap.data.size() != expected)
    throw std::runtime_error("SWF: bitmap data of the wrong size");
  return bitmap;
}

std::uint32_t SwfLosslessBitmap::ColorAt(int x, int y) const {
  if (format == 3) {
    const std::size_t row = std::size_t((width + 3) / 4 * 4);
    const int index = data.at(std::size_t(tableSize) * 3 + row * std::size_t(y) + std::size_t(x));
    const std::uint8_t* entry = &data.at(std::size_t(index) * 3);
    // Table entries are stored red, green, blue.
    return std::uint32_t(entry[0]) << 16 | entry[1] << 8 | entry[2];
  }
  const std::uint8_t* pixel = &data.at((std::size_t(y) * width + std::size_t(x)) * 4);
  // Format 5: the first of a pixel's four bytes is not used; the next three are red, green, blue.
  return std::uint32_t(pixel[1]) << 16 | pixel[2] << 8 | pixel[3];
}

} // namespace avuz::test
