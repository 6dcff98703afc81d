#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "color/color_lookup.h"
#include "color/dib_access.h"
#include "color/fixed_palettes.h"
#include "color/octree_quantizer.h"

namespace avuz {
namespace {

// Position of a colour in octree order: the octant digits (red bit * 4 +
// green bit * 2 + blue bit) from the top bit down.
std::uint32_t OctreeKey(const PaletteEntry& c) {
  std::uint32_t key = 0;
  for (int bit = 7; bit >= 0; --bit)
    key = (key << 3) | (((c.red >> bit) & 1u) << 2) | (((c.green >> bit) & 1u) << 1) | ((c.blue >> bit) & 1u);
  return key;
}

Palette Quantize(int maxColors, const std::vector<PaletteEntry>& pixels) {
  TColorQuantizer quantizer(maxColors, 8);
  for (const PaletteEntry& p : pixels)
    quantizer.AddColor(p.red, p.green, p.blue);
  EXPECT_EQ(quantizer.LeafTotal(), int(quantizer.ReadPalette().size()));
  return quantizer.ReadPalette();
}

Bitmap PictureOf(const std::vector<PaletteEntry>& pixels, int width) {
  Bitmap bitmap(width, int(pixels.size()) / width, PixelFormat::Bits24);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    bitmap.SetPixel(int(i) % width, int(i) / width, EntryColor(pixels[i]));
  return bitmap;
}

TEST(ColorQuantizer, KeepsEveryColourBelowTheLimitInOctreeOrder) {
  std::mt19937 random(7);
  std::set<std::uint32_t> seen;
  std::vector<PaletteEntry> distinct;
  while (distinct.size() < 256) {
    const PaletteEntry c{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), 0};
    if (seen.insert(EntryColor(c)).second)
      distinct.push_back(c);
  }
  std::vector<PaletteEntry> pixels;
  for (int repeat = 0; repeat < 3; ++repeat)
    pixels.insert(pixels.end(), distinct.begin(), distinct.end());
  std::shuffle(pixels.begin(), pixels.end(), random);

  std::vector<PaletteEntry> expected = distinct;
  std::sort(expected.begin(), expected.end(),
            [](const PaletteEntry& a, const PaletteEntry& b) { return OctreeKey(a) < OctreeKey(b); });
  EXPECT_EQ(Quantize(256, pixels), expected);
}

TEST(ColorQuantizer, PaletteOrderIsOctantOrderNotInsertionOrder) {
  EXPECT_EQ(Quantize(8, {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}}),
            (Palette{{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}}));
  EXPECT_EQ(Quantize(8, std::vector<PaletteEntry>(50, {12, 34, 56, 0})), (Palette{{12, 34, 56, 0}}));
}

TEST(ColorQuantizer, MergesTheNewestInteriorNodeOfTheDeepestLevel) {
  // (0,0,0) and (1,0,0) share an old bottom node with one pixel each;
  // (128,0,0) and (129,0,0) share the newest one and bring 2000 pixels.
  // The fourth colour exceeds the limit of 3, and the heavy pair is merged.
  std::vector<PaletteEntry> pixels{{0, 0, 0, 0}, {1, 0, 0, 0}};
  pixels.insert(pixels.end(), 1000, {128, 0, 0, 0});
  pixels.insert(pixels.end(), 1000, {129, 0, 0, 0});
  EXPECT_EQ(Quantize(3, pixels), (Palette{{0, 0, 0, 0}, {1, 0, 0, 0}, {128, 0, 0, 0}}));
}

TEST(ColorQuantizer, MergingASingleChildFreesNoLeafSoMergingGoesOn) {
  // (0,0,0) and (1,0,0) share a bottom node; (2,0,0) gets its own, newest
  // one. Merging it keeps three leaves, so the older node is merged too.
  // Later pixels of (3,0,0) reach the leaf that the newest node became.
  EXPECT_EQ(Quantize(2, {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {3, 0, 0, 0}}),
            (Palette{{0, 0, 0, 0}, {2, 0, 0, 0}}));
  // With the bottom level used up, merging moves one level up.
  EXPECT_EQ(Quantize(1, {{0, 0, 0, 0}, {2, 0, 0, 0}, {4, 0, 0, 0}, {6, 0, 0, 0}}), (Palette{{3, 0, 0, 0}}));
}

TEST(ColorQuantizer, TotalsBeyondThirtyTwoBits) {
  // 9 million white pixels sum to 2.3e9 per channel.
  TColorQuantizer quantizer(256, 8);
  for (int i = 0; i < 9'000'000; ++i)
    quantizer.AddColor(255, 255, 255);
  EXPECT_EQ(quantizer.ReadPalette(), (Palette{{255, 255, 255, 0}}));
}

TEST(OptimizedPalette, SpareEntriesRepeatTheFirstColourAndAreNeverMatched) {
  Bitmap picture = PictureOf({{200, 10, 10, 0}, {10, 200, 10, 0}, {10, 10, 200, 0}, {10, 200, 10, 0}}, 2);
  const TDIBReader reader(picture, PixelFormat::Bits24);
  const Palette palette = MakeOptimizedPalette(reader, 16, 8, false);
  ASSERT_EQ(palette.size(), 16u);
  EXPECT_EQ(palette[0], (PaletteEntry{10, 10, 200, 0}));
  EXPECT_EQ(palette[1], (PaletteEntry{10, 200, 10, 0}));
  EXPECT_EQ(palette[2], (PaletteEntry{200, 10, 10, 0}));
  for (std::size_t i = 3; i < 16; ++i)
    EXPECT_EQ(palette[i], palette[0]) << i;

  TFastColorLookup lookup(palette);
  std::uint8_t r, g, b;
  for (int cell = 0; cell < 32768; ++cell)
    ASSERT_LT(lookup.MatchColor(std::uint8_t((cell & 31) << 3), std::uint8_t(((cell >> 5) & 31) << 3),
                                std::uint8_t(((cell >> 10) & 31) << 3), r, g, b),
              3)
        << cell;
}

TEST(OptimizedPalette, ReservedSystemColoursStayInPlace) {
  std::vector<PaletteEntry> pixels;
  for (int i = 0; i < 512; ++i)
    pixels.push_back({std::uint8_t(i), std::uint8_t(i * 7), std::uint8_t(i * 13), 0});
  Bitmap picture = PictureOf(pixels, 32);
  const TDIBReader reader(picture, PixelFormat::Bits24);
  const Palette palette = MakeOptimizedPalette(reader, 256, 8, true);
  const Palette stock = MakeWindows20Palette();
  ASSERT_EQ(palette.size(), 256u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(palette[std::size_t(i)], stock[std::size_t(i)]);
    EXPECT_EQ(palette[std::size_t(246 + i)], stock[std::size_t(10 + i)]);
  }
  // Between them: the 236-colour quantization of the picture, spares last.
  TColorQuantizer quantizer(236, 8);
  quantizer.AddBitmap(reader);
  const Palette colors = quantizer.ReadPalette();
  ASSERT_GT(colors.size(), 100u);
  for (std::size_t i = 0; i < 236; ++i)
    EXPECT_EQ(palette[10 + i], i < colors.size() ? colors[i] : colors[0]) << i;
}

} // namespace
} // namespace avuz
