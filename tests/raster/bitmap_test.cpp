/*
 * Tests Bitmap: row strides padded to four bytes for each pixel format, and setting and reading
 * pixels in each format, including the bit and nibble order of packed rows. It also covers default
 * and replaced colour tables and in-place format conversion with SetPixelFormat.
 */
#include <gtest/gtest.h>

#include "raster/bitmap.h"
#include "raster/system_palettes.h"

namespace avuz {
namespace {

TEST(Bitmap, RowsArePaddedToFourBytes) {
  const struct {
    PixelFormat format;
    std::size_t stride;
  } cases[] = {{PixelFormat::Bits1, 4},  {PixelFormat::Bits4, 4},  {PixelFormat::Bits8, 8},
               {PixelFormat::Bits15, 12}, {PixelFormat::Bits16, 12}, {PixelFormat::Bits24, 16},
               {PixelFormat::Bits32, 20}, {PixelFormat::Device, 20}};
  // For a width of 5: 1 bit needs 5 bits, which is 1 byte padded to 4. 4 bits needs 20 bits, which
  // is 3 bytes padded to 4. 8 bits needs 5 bytes, padded to 8. 15 and 16 bits need 10 bytes,
  // padded to 12. 24 bits needs 15 bytes, padded to 16. 32 bits and Device need 20 bytes.
  for (const auto& c : cases) {
    const Bitmap bitmap(5, 3, c.format);
    EXPECT_EQ(bitmap.Stride(), c.stride) << BitsPerPixel(c.format);
    // Consecutive rows must lie exactly one stride apart.
    EXPECT_EQ(bitmap.ScanLine(2) - bitmap.ScanLine(0), std::ptrdiff_t(2 * c.stride));
  }
  // A zero width gives an empty bitmap even when the height is not zero.
  EXPECT_TRUE(Bitmap(0, 7, PixelFormat::Bits24).Empty());
}

TEST(Bitmap, PixelsInEveryFormat) {
  // Colours every format can hold: the indexed ones take them from their
  // default tables, 15 and 16 bits hold 0 and 255 exactly.
  const TColor colors[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 255)};
  for (const PixelFormat format : {PixelFormat::Bits4, PixelFormat::Bits8, PixelFormat::Bits15, PixelFormat::Bits16,
                                   PixelFormat::Bits24, PixelFormat::Bits32, PixelFormat::Device}) {
    Bitmap bitmap(9, 2, format);
    // Only row 1 is written, so row 0 must still read as 0.
    for (int x = 0; x < 9; ++x)
      bitmap.SetPixel(x, 1, colors[x % 4]);
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(bitmap.Pixel(x, 1), colors[x % 4]) << BitsPerPixel(format) << " bits, x " << x;
      EXPECT_EQ(bitmap.Pixel(x, 0), 0u);
    }
  }
  // 1 bit: bits from the most significant down.
  Bitmap mono(10, 1, PixelFormat::Bits1);
  mono.SetPixel(0, 0, RGB(255, 255, 255));
  // A near-white colour is stored as the white entry. Pixel 0 is the top bit of byte 0 (0x80), and
  // pixel 9 is the second bit of byte 1 (0x40).
  mono.SetPixel(9, 0, RGB(250, 250, 250));
  EXPECT_EQ(mono.ScanLine(0)[0], 0x80);
  EXPECT_EQ(mono.ScanLine(0)[1], 0x40);
  // 4 bits: the high nibble is the left pixel.
  Bitmap nibbles(3, 1, PixelFormat::Bits4);
  nibbles.SetRawPixel(0, 0, 0xA);
  nibbles.SetRawPixel(1, 0, 0x3);
  nibbles.SetRawPixel(2, 0, 0xC);
  // Pixel 2 goes into the high nibble of the next byte, and its low nibble stays zero.
  EXPECT_EQ(nibbles.ScanLine(0)[0], 0xA3);
  EXPECT_EQ(nibbles.ScanLine(0)[1], 0xC0);
}

TEST(Bitmap, ColorTables) {
  // Default tables: 2 entries for 1 bit, 16 for 4 bits, the halftone palette for 8 bits, and none
  // for direct formats.
  EXPECT_EQ(Bitmap(1, 1, PixelFormat::Bits1).ColorTable().size(), 2u);
  EXPECT_EQ(Bitmap(1, 1, PixelFormat::Bits4).ColorTable().size(), 16u);
  EXPECT_EQ(Bitmap(1, 1, PixelFormat::Bits8).ColorTable(), HalftonePalette());
  EXPECT_TRUE(Bitmap(1, 1, PixelFormat::Bits24).ColorTable().empty());

  Bitmap bitmap(1, 1, PixelFormat::Bits4);
  // A table of 40 entries is cut to the 4-bit format's 16.
  bitmap.SetColorTable(Palette(40));
  EXPECT_EQ(bitmap.ColorTable().size(), 16u);
  // An index beyond a short table reads as black.
  bitmap.SetColorTable({{9, 9, 9, 0}});
  bitmap.SetRawPixel(0, 0, 5);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0u);
}

TEST(Bitmap, ConvertsInPlace) {
  Bitmap indexed(3, 2, PixelFormat::Bits4);
  indexed.SetColorTable({{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}});
  for (int x = 0; x < 3; ++x)
    indexed.SetRawPixel(x, 1, std::uint32_t(x));

  Bitmap wider = indexed;
  wider.SetPixelFormat(PixelFormat::Bits8); // the table fits: indices stay
  EXPECT_EQ(wider.ColorTable(), indexed.ColorTable());
  EXPECT_EQ(wider.ScanLine(1)[2], 2);

  Bitmap direct = indexed;
  // Converting to 24 bits turns each index into its colour and drops the table.
  direct.SetPixelFormat(PixelFormat::Bits24);
  EXPECT_EQ(direct.Format(), PixelFormat::Bits24);
  EXPECT_TRUE(direct.ColorTable().empty());
  for (int x = 0; x < 3; ++x)
    EXPECT_EQ(direct.Pixel(x, 1), indexed.Pixel(x, 1));

  // Back to 1 bit: the table does not fit, so black and white it is.
  direct.SetPixel(0, 0, RGB(200, 200, 200));
  direct.SetPixelFormat(PixelFormat::Bits1);
  // Converting to 1 bit picks black or white for each pixel. The grey 200 becomes white, and the
  // (70, 80, 90) at pixel (2, 1) becomes black.
  EXPECT_EQ(direct.Pixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(direct.Pixel(2, 1), RGB(0, 0, 0));

  Bitmap device(2, 1, PixelFormat::Device);
  device.SetPixel(1, 0, RGB(1, 2, 3));
  device.SetPixelFormat(PixelFormat::Bits32);
  // Converting from Device to 32 bits keeps the exact colour.
  EXPECT_EQ(device.Pixel(1, 0), RGB(1, 2, 3));
}

} // namespace
} // namespace avuz
