/*
 * Tests the fixed arithmetic lookups (colour cube, grey, two-level), the palette-cached fast
 * lookup and the content of the built-in palettes. MatchOf turns each MatchColor call into one
 * Match value, so an index and the colour answered with it are compared and printed together. The
 * fixed-lookup cases sit on the inputs where a rule switches its answer. The fast-lookup cases
 * each build a fresh lookup, because an answer given once is kept for its cell and would change
 * later results.
 */
#include <gtest/gtest.h>

#include "color/color_lookup.h"
#include "color/fixed_palettes.h"

namespace avuz {
namespace {

// Index plus answered colour; the defaulted == compares all four fields, and << prints them when
// an expectation fails.
struct Match {
  int index;
  int red, green, blue;
  friend bool operator==(const Match&, const Match&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Match& m) {
    return out << "index " << m.index << " (" << m.red << ", " << m.green << ", " << m.blue << ")";
  }
};

Match MatchOf(TColorLookup& lookup, int red, int green, int blue) {
  std::uint8_t r, g, b;
  // Channels are narrowed to uint8_t, so callers may pass plain ints in 0..255.
  const int index = lookup.MatchColor(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue), r, g, b);
  return {index, r, g, b};
}

TEST(FixedLookups, ArithmeticRules) {
  TNetscapeColorLookup cube;
  TGrayScaleLookup gray;
  TMonochromeLookup mono;
  EXPECT_EQ(cube.ColorCount, 216);
  EXPECT_EQ(gray.ColorCount, 256);
  EXPECT_EQ(mono.ColorCount, 2);

  // Level boundaries of the cube, one channel at a time.
  EXPECT_EQ(MatchOf(cube, 47, 0, 0), (Match{0, 0, 0, 0}));
  // Cube indices are red level * 36 + green level * 6 + blue level, so red level 1 (51) gives
  // index 36.
  EXPECT_EQ(MatchOf(cube, 48, 0, 0), (Match{36, 51, 0, 0}));
  EXPECT_EQ(MatchOf(cube, 0, 98, 0), (Match{6, 0, 51, 0}));
  // Green level 2 (102) weighs 2 * 6 = 12.
  EXPECT_EQ(MatchOf(cube, 0, 99, 0), (Match{12, 0, 102, 0}));
  EXPECT_EQ(MatchOf(cube, 0, 0, 251), (Match{4, 0, 0, 204}));
  EXPECT_EQ(MatchOf(cube, 0, 0, 252), (Match{5, 0, 0, 255}));
  // 255, 150 and 149 land on levels 5, 3 and 2: 5 * 36 + 3 * 6 + 2 = 200, answered as (255, 153,
  // 102).
  EXPECT_EQ(MatchOf(cube, 255, 150, 149), (Match{5 * 36 + 3 * 6 + 2, 255, 153, 102}));

  EXPECT_EQ(MatchOf(gray, 255, 255, 255), (Match{255, 255, 255, 255}));
  // Each pure primary answers a different grey: 76 for red, 149 for green, 28 for blue.
  EXPECT_EQ(MatchOf(gray, 255, 0, 0), (Match{76, 76, 76, 76}));
  EXPECT_EQ(MatchOf(gray, 0, 255, 0), (Match{149, 149, 149, 149}));
  EXPECT_EQ(MatchOf(gray, 0, 0, 255), (Match{28, 28, 28, 28}));

  EXPECT_EQ(MatchOf(mono, 127, 127, 127), (Match{0, 0, 0, 0})); // weighted sum exactly 32512
  // One step above the previous case crosses the threshold to white.
  EXPECT_EQ(MatchOf(mono, 128, 128, 128), (Match{1, 255, 255, 255}));
  // Two full channels still stay black, because red and blue together weigh too little.
  EXPECT_EQ(MatchOf(mono, 255, 0, 255), (Match{0, 0, 0, 0}));
}

TEST(FastColorLookup, FirstEntryOfACellOwnsIt) {
  // Both entries fall into the cell of (8..15, 8..15, 8..15).
  TFastColorLookup lookup(Palette{{8, 8, 8, 0}, {9, 9, 9, 0}});
  // Entry 1 matches exactly, yet entry 0 owns the cell and is answered.
  EXPECT_EQ(MatchOf(lookup, 9, 9, 9), (Match{0, 8, 8, 8}));
}

TEST(FastColorLookup, AMissIsCachedForItsCell) {
  // (104, 0, 0) is nearer to entry 0 and (111, 0, 0) to entry 1; both lie in
  // the empty cell between them, so the first one matched decides for both.
  const Palette palette{{97, 0, 0, 0}, {112, 0, 0, 0}};
  TFastColorLookup farFirst(palette);
  // 111 is asked first, takes entry 1, and that answer is kept for the whole cell.
  EXPECT_EQ(MatchOf(farFirst, 111, 0, 0).index, 1);
  EXPECT_EQ(MatchOf(farFirst, 104, 0, 0).index, 1);

  TFastColorLookup nearFirst(palette);
  // Same palette, opposite order: 104 decides first, so both answer entry 0.
  EXPECT_EQ(MatchOf(nearFirst, 104, 0, 0).index, 0);
  EXPECT_EQ(MatchOf(nearFirst, 111, 0, 0).index, 0);
}

TEST(FastColorLookup, CityBlockDistanceWithLowestIndexOnTies) {
  // Entry 1 is nearer by straight-line distance (52 against 60), entry 0 by
  // city-block distance (60 against 90).
  TFastColorLookup cityBlock(Palette{{160, 100, 100, 0}, {130, 130, 130, 0}});
  EXPECT_EQ(MatchOf(cityBlock, 100, 100, 100), (Match{0, 160, 100, 100}));

  TFastColorLookup redFirst(Palette{{10, 0, 0, 0}, {0, 10, 0, 0}});
  // (5, 5, 0) lies 10 from each entry; swapping the entries shows that the lower index wins, not
  // the red or green one.
  EXPECT_EQ(MatchOf(redFirst, 5, 5, 0), (Match{0, 10, 0, 0}));
  TFastColorLookup greenFirst(Palette{{0, 10, 0, 0}, {10, 0, 0, 0}});
  EXPECT_EQ(MatchOf(greenFirst, 5, 5, 0), (Match{0, 0, 10, 0}));
}

TEST(FastColorLookup, CountsUsableEntries) {
  // An empty palette gives no usable colours; 300 entries are capped at 256.
  EXPECT_EQ(TFastColorLookup(Palette{}).ColorCount, 0);
  EXPECT_EQ(TFastColorLookup(MakeMonochromePalette()).ColorCount, 2);
  EXPECT_EQ(TFastColorLookup(Palette(300)).ColorCount, 256);
}

TEST(FixedPalettes, Content) {
  const Palette cube = MakeNetscapePalette();
  ASSERT_EQ(cube.size(), 216u);
  // 5 * 36 + 1 * 6 + 0 = 186 holds red level 5 and green level 1, i.e. (255, 51, 0); cube entries
  // carry flag 0.
  EXPECT_EQ(cube[5 * 36 + 1 * 6 + 0], (PaletteEntry{255, 51, 0, 0}));
  EXPECT_EQ(cube[215], (PaletteEntry{255, 255, 255, 0}));

  const Palette gray = MakeGrayPalette();
  ASSERT_EQ(gray.size(), 256u);
  // Grey entries carry kPaletteNoCollapse, unlike the cube's entries.
  EXPECT_EQ(gray[77], (PaletteEntry{77, 77, 77, kPaletteNoCollapse}));

  EXPECT_EQ(MakeMonochromePalette(),
            (Palette{{0, 0, 0, kPaletteNoCollapse}, {255, 255, 255, kPaletteNoCollapse}}));
  const Palette gray4 = MakeWindowsGrayPalette();
  ASSERT_EQ(gray4.size(), 4u);
  EXPECT_EQ(gray4[1].red, 128);
  EXPECT_EQ(gray4[2].red, 192);

  const Palette stock = MakeWindows20Palette();
  ASSERT_EQ(stock.size(), 20u);
  EXPECT_EQ(stock[8], (PaletteEntry{192, 220, 192, 0}));
  EXPECT_EQ(stock[10], (PaletteEntry{255, 251, 240, 0}));
  EXPECT_EQ(stock[19], (PaletteEntry{255, 255, 255, 0}));

  // The halftone palette wraps the static colours around the cube.
  const Palette halftone = MakeHalftonePalette();
  ASSERT_EQ(halftone.size(), 256u);
  // The first ten stock colours open the halftone palette and the last ten close it at 246..255.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(halftone[std::size_t(i)], stock[std::size_t(i)]);
    EXPECT_EQ(halftone[std::size_t(246 + i)], stock[std::size_t(10 + i)]);
  }
  for (const PaletteEntry& entry : cube)
    EXPECT_NE(std::find(halftone.begin(), halftone.end(), entry), halftone.end());
}

} // namespace
} // namespace avuz
