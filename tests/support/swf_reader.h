#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace avuz::test {

// What tests need to look inside a written SWF file: the header fields and
// the tags with their bodies, read by a plain reader of its own.
struct SwfTag {
  int code = 0;
  bool longHeader = false;
  std::vector<std::uint8_t> body;
};

struct SwfPlacement {
  int flags = 0;
  int depth = 0;
  int character = -1;
  // Alpha add of the colour transform; none without one.
  bool hasAlphaAdd = false;
  int alphaAdd = 0;
  bool Move() const { return flags & 1; }
};

struct SwfFile {
  std::string signature;
  int version = 0;
  std::uint32_t fileLength = 0;
  // The uncompressed file.
  std::vector<std::uint8_t> bytes;
  int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  double frameRate = 0;
  int frameCount = 0;
  std::vector<SwfTag> tags;

  // Frames counted from the ShowFrame tags.
  int ShowFrames() const;
  // The placement tags in order, and the number of the frame (1-based)
  // each stands in.
  std::vector<std::pair<int, SwfPlacement>> Placements() const;
};

// Fields packed in bits, most significant first, from position on.
struct SwfBitReader {
  const std::vector<std::uint8_t>& bytes;
  std::size_t position;
  int bit = 0;
  std::uint32_t Unsigned(int n);
  std::int32_t Signed(int n);
  int Byte() { return int(Unsigned(8)); }
  // A little-endian 16-bit field, from the next whole byte.
  int Word();
  void Align();
};

SwfFile ReadSwf(const std::vector<std::uint8_t>& file);
SwfFile ReadSwfFile(const std::string& path);
SwfPlacement ReadPlacement(const std::vector<std::uint8_t>& body);

// A DefineBitsLossless body taken apart, the pixel data decompressed.
struct SwfLosslessBitmap {
  int id = 0;
  int format = 0;
  int width = 0;
  int height = 0;
  int tableSize = 0;
  // format 3: the table (RGB) then padded rows; format 5: 4 bytes a pixel.
  std::vector<std::uint8_t> data;
  // Colour at x, y as 0xRRGGBB.
  std::uint32_t ColorAt(int x, int y) const;
};
SwfLosslessBitmap ReadLosslessBitmap(const std::vector<std::uint8_t>& body);
// Every DefineBitsLossless2 picture of the movie, in the order written.
std::vector<SwfLosslessBitmap> LosslessBitmaps(const SwfFile& swf);

std::vector<std::uint8_t> ZlibInflate(const std::uint8_t* data, std::size_t size, std::size_t expected = 0);

} // namespace avuz::test
