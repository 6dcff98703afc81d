/*
 * Tests the BMP reader and writer. ReadBmp is checked against files that BuildBmp assembles from
 * header fields, a colour table and raw pixel bytes, across bit depths, compressions, header sizes
 * and row orders. It must refuse malformed files with an exact message and decode run-length data
 * that strays past its bounds. The writer is checked against one exact byte layout and by round
 * trips for every format. ColorsOf flattens a bitmap into rows of TColor, so whole pictures
 * compare in one expectation.
 */
#include <gtest/gtest.h>

#include <random>

#include "raster/bmp_reader.h"
#include "raster/bmp_writer.h"
#include "support/byte_compare.h"
#include "support/raster_bmp_builder.h"

namespace avuz {
namespace {

using test::BmpFields;
using test::BuildBmp;
using test::Bytes;
using Grid = std::vector<std::vector<TColor>>;

constexpr TColor K = RGB(0, 0, 0), W = RGB(255, 255, 255), R = RGB(255, 0, 0), G = RGB(0, 255, 0),
                 B = RGB(0, 0, 255);
// Index 0 is K, then R, G and B; the run-length and other cases use this table.
const Palette kKRGB{MakeEntry(K), MakeEntry(R), MakeEntry(G), MakeEntry(B)};

Grid ColorsOf(const Bitmap& bitmap) {
  // The grid is indexed [y][x] with row 0 at the top, so expected grids read top row first
  // whatever row order the file stores.
  Grid grid(std::size_t(bitmap.Height()), std::vector<TColor>(std::size_t(bitmap.Width())));
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      grid[std::size_t(y)][std::size_t(x)] = bitmap.Pixel(x, y);
  return grid;
}

struct ReadCase {
  const char* name;
  BmpFields fields;
  PixelFormat format;
  Grid colors;
};

TEST(BmpReader, ReadsEverySupportedKind) {
  // Each case gives the header fields, the pixel format the reader must choose and the expected
  // colours, top row first. A negative height marks a top-down file. 16-bit fields with 4-4-4
  // masks are expected to come out as 24 bits, while the default 16-bit layout comes out as 15
  // bits.
  const ReadCase cases[] = {
      {"1 bit, bottom-up", {.width = 3, .height = 2, .bitCount = 1, .table = {MakeEntry(R), MakeEntry(B)},
        .pixels = Bytes({0x20, 0, 0, 0, 0xA0, 0, 0, 0})},
       PixelFormat::Bits1, {{B, R, B}, {R, R, B}}},
      {"4 bit, top-down, 3 colours used",
       {.width = 3, .height = -2, .bitCount = 4, .colorsUsed = 3, .table = {MakeEntry(K), MakeEntry(G), MakeEntry(W)},
        .pixels = Bytes({0x21, 0x00, 0, 0, 0x00, 0x10, 0, 0})},
       PixelFormat::Bits4, {{W, G, K}, {K, K, G}}},
      {"8 bit, table shorter than declared",
       {.width = 2, .height = 2, .bitCount = 8, .table = {MakeEntry(R), MakeEntry(G)},
        .pixels = Bytes({1, 0, 0, 0, 0, 1, 0, 0})},
       PixelFormat::Bits8, {{R, G}, {G, R}}},
      // Stored rows bottom-up: runs and end of line; an absolute run with
      // its pad byte; a delta, a run and the end of the picture.
      {"RLE8",
       {.width = 4, .height = 3, .bitCount = 8, .compression = 1, .table = kKRGB,
        .pixels = Bytes({3, 1, 1, 2, 0, 0, /**/ 0, 3, 3, 2, 1, 0, 0, 0, /**/ 0, 2, 2, 0, 2, 3, 0, 1})},
       PixelFormat::Bits8, {{K, K, B, B}, {B, G, R, K}, {R, R, R, G}}},
      {"RLE4",
       {.width = 5, .height = 2, .bitCount = 4, .compression = 2, .table = kKRGB,
        .pixels = Bytes({5, 0x12, 0, 0, /**/ 0, 3, 0x32, 0x10, 2, 0x00, 0, 1})},
       PixelFormat::Bits4, {{B, G, R, K, K}, {R, G, R, G, R}}},
      {"16 bit, default 5-5-5", {.width = 2, .height = 1, .bitCount = 16, .pixels = Bytes({0x00, 0x7C, 0x1F, 0x00})},
       PixelFormat::Bits15, {{R, B}}},
      {"16 bit, 5-6-5 bit fields",
       {.width = 2, .height = 1, .bitCount = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
        .pixels = Bytes({0xE0, 0x07, 0xFF, 0xFF})},
       PixelFormat::Bits16, {{G, W}}},
      {"16 bit, 4-4-4 bit fields",
       {.width = 2, .height = 1, .bitCount = 16, .compression = 3, .masks = {0x0F00, 0x00F0, 0x000F},
        .pixels = Bytes({0x00, 0x0F, 0x88, 0x00})},
       PixelFormat::Bits24, {{R, RGB(0, 136, 136)}}},
      {"24 bit, bottom-up",
       {.width = 2, .height = 2, .bitCount = 24,
        .pixels = Bytes({0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, /**/ 0, 0, 0xFF, 0, 0xFF, 0, 0, 0})},
       PixelFormat::Bits24, {{R, G}, {B, W}}},
      {"32 bit", {.width = 1, .height = 1, .bitCount = 32, .pixels = Bytes({0x10, 0x20, 0x30, 0xFF})},
       PixelFormat::Bits32, {{RGB(0x30, 0x20, 0x10)}}},
      {"32 bit, alpha-first bit fields",
       {.width = 1, .height = 1, .bitCount = 32, .compression = 3, .masks = {0xFF000000, 0x00FF0000, 0x0000FF00},
        .pixels = Bytes({0xFF, 0x10, 0x20, 0x30})},
       PixelFormat::Bits32, {{RGB(0x30, 0x20, 0x10)}}},
      {"core header", {.headerSize = 12, .width = 2, .height = 1, .bitCount = 8,
        .table = {MakeEntry(R), MakeEntry(B)}, .pixels = Bytes({1, 0, 0, 0})},
       PixelFormat::Bits8, {{B, R}}},
      {"124-byte header with masks, top-down",
       {.headerSize = 124, .width = 1, .height = -2, .bitCount = 32, .compression = 3,
        .masks = {0xFF0000, 0xFF00, 0xFF}, .pixels = Bytes({0, 0, 0xFF, 0, 0, 0xFF, 0, 0})},
       PixelFormat::Bits32, {{R}, {G}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap bitmap = ReadBmp(BuildBmp(c.fields));
    EXPECT_EQ(bitmap.Format(), c.format);
    EXPECT_EQ(ColorsOf(bitmap), c.colors);
  }
}

std::vector<std::uint8_t> Head(const std::vector<std::uint8_t>& file, std::size_t size) {
  // The file is cut to its first size bytes; size must not exceed the file's length.
  return {file.begin(), file.begin() + std::ptrdiff_t(size)};
}

TEST(BmpReader, RefusesHostileFiles) {
  const std::vector<std::uint8_t> valid =
      BuildBmp({.width = 2, .height = 1, .bitCount = 8, .table = {MakeEntry(R)}, .pixels = Bytes({0, 0, 0, 0})});
  // Copies the valid file and overwrites bytes at a BMP header offset: 0 is the signature, 10 the
  // pixel data offset, 14 the header size, 18 the width and 30 the compression.
  auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    std::vector<std::uint8_t> file = valid;
    std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(at));
    return file;
  };
  struct Case {
    const char* reason;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"file too short", Head(valid, 20)},
      {"missing BM signature", patched(0, {'M', 'B'})},
      {"unsupported header size 20", patched(14, {20})},
      {"truncated header", Head(BuildBmp({.headerSize = 124, .width = 1, .height = 1, .pixels = Bytes({0, 0, 0, 0})}),
                                60)},
      {"pixel data offset out of range", patched(10, {0xFF, 0xFF})},
      {"invalid dimensions", patched(18, {0, 0})},
      {"picture too large", BuildBmp({.width = 40000, .height = 1})},
      {"picture too large", BuildBmp({.width = 20000, .height = 20000})},
      {"unsupported bit count 7", BuildBmp({.width = 1, .height = 1, .bitCount = 7})},
      {"unsupported compression 1 for 24 bits per pixel", BuildBmp({.width = 1, .height = 1, .compression = 1})},
      {"unsupported compression 9 for 8 bits per pixel", patched(30, {9})},
      {"compressed pictures cannot be top-down",
       BuildBmp({.width = 1, .height = -1, .bitCount = 8, .compression = 1, .table = kKRGB, .pixels = Bytes({0, 1})})},
      {"truncated pixel data", BuildBmp({.width = 10, .height = 10, .pixels = std::vector<std::uint8_t>(100)})},
      {"missing colour table", BuildBmp({.width = 1, .height = 1, .bitCount = 8, .pixels = Bytes({0, 0, 0, 0})})},
  };
  // Each file must throw BmpError whose message is the common prefix followed by the reason. A
  // bitmap being returned counts as a failure, and any other exception type escapes and fails the
  // test.
  for (const Case& c : cases) {
    try {
      ReadBmp(c.file);
      ADD_FAILURE() << "accepted: " << c.reason;
    } catch (const BmpError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("Invalid BMP file: ") + c.reason);
    }
  }
}

TEST(BmpReader, RunLengthDataThatStrays) {
  // Runs past the row end, deltas past the picture and data that stops
  // early are cut off; what was never coded stays index 0.
  const Bitmap bitmap = ReadBmp(BuildBmp(
      {.width = 2, .height = 2, .bitCount = 8, .compression = 1, .table = kKRGB,
       .pixels = Bytes({200, 1, 0, 2, 100, 100, 0, 5, 1, 2})}));
  // Pixels beyond the cut-off data stay at index 0, which is K in this table.
  EXPECT_EQ(ColorsOf(bitmap), (Grid{{K, K}, {R, R}}));
}

TEST(BmpWriter, LayoutOfASmallFile) {
  // The 3-byte pixel of each row pads to 4 bytes, so two rows give 8 pixel bytes after the 54
  // header bytes, for a file size of 62 and a pixel offset of 54.
  Bitmap bitmap(1, 2, PixelFormat::Bits24);
  bitmap.SetPixel(0, 0, RGB(1, 2, 3));
  bitmap.SetPixel(0, 1, RGB(4, 5, 6));
  EXPECT_TRUE(test::BytesEqual(
      Bytes({'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                  // file header
             40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,    // size, width, height, planes, bits
             8, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
             6, 5, 4, 0, 3, 2, 1, 0}), // bottom row first
      WriteBmp(bitmap)));
  // An empty bitmap cannot be written.
  EXPECT_THROW(WriteBmp(Bitmap()), BmpError);
}

TEST(BmpWriter, RoundTripsEveryFormat) {
  // A fixed seed makes every run draw the same pixels and tables.
  std::mt19937 random(11);
  const struct {
    // 15- and 16-bit bitmaps are expected back as 24 bits and Device as 32 bits, so colours are
    // compared rather than raw values.
    PixelFormat format, stored;
  } cases[] = {{PixelFormat::Bits1, PixelFormat::Bits1},   {PixelFormat::Bits4, PixelFormat::Bits4},
               {PixelFormat::Bits8, PixelFormat::Bits8},   {PixelFormat::Bits15, PixelFormat::Bits24},
               {PixelFormat::Bits16, PixelFormat::Bits24}, {PixelFormat::Bits24, PixelFormat::Bits24},
               {PixelFormat::Bits32, PixelFormat::Bits32}, {PixelFormat::Device, PixelFormat::Bits32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(BitsPerPixel(c.format));
    Bitmap bitmap(13, 5, c.format);
    if (IsIndexed(c.format)) {
      // A table one entry short of capacity, for example 255 entries for 8 bits, checks that the
      // written table length comes back rather than the format's full capacity.
      Palette table(std::size_t(ColorTableCapacity(c.format)) - 1);
      for (PaletteEntry& entry : table)
        entry = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), 0};
      bitmap.SetColorTable(table);
    }
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x)
        bitmap.SetRawPixel(x, y, IsIndexed(c.format) ? random() % bitmap.ColorTable().size() : random() & 0xFFFFFF);
    const Bitmap read = ReadBmp(WriteBmp(bitmap));
    EXPECT_EQ(read.Format(), c.stored);
    EXPECT_EQ(read.ColorTable(), bitmap.ColorTable());
    // Comparing colours through Pixel covers formats whose stored layout differs from the one read
    // back.
    EXPECT_EQ(ColorsOf(read), ColorsOf(bitmap));
  }
}

} // namespace
} // namespace avuz
