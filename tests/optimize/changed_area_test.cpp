#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "common/stream.h"
#include "gif/frame_playback.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/lzw_encoder.h"
#include "optimize/changed_area.h"
#include "optimize/small_tables.h"
#include "optimize/table_order.h"
#include "optimize/lzw_pixel_choice.h"
#include "optimize/opaque_crop.h"
#include "optimize/table_tightening.h"
#include "support/gif_fixtures.h"
#include "support/optimize_animations.h"

namespace avuz {
namespace {

using test::AddControl;
using test::AddFrame;
using test::Pixels;

std::size_t EncodedBytes(const std::vector<std::uint8_t>& pixels, int codeSize) {
  MemoryStream out;
  EncodeLzwPixels(out, codeSize, 1 << codeSize, pixels.data(), std::uint32_t(pixels.size()), 1, false);
  return out.Bytes().size();
}

struct ChoiceCase {
  const char* name;
  int codeSize;
  int count;
  int colors;  // distinct values, drawn at random; 1: one flat run
};

class FixedPixels : public ::testing::TestWithParam<ChoiceCase> {};

// With one option per pixel nothing is chosen, and the size told, by either
// counter, is the size the encoder writes: same string table, same resets,
// same framing.
TEST_P(FixedPixels, SizeIsWhatTheEncoderWrites) {
  const ChoiceCase& c = GetParam();
  std::mt19937 random(7);
  std::vector<PixelOptions> options(std::size_t(c.count));
  std::vector<std::uint8_t> original;
  for (PixelOptions& pixel : options) {
    pixel.index[0] = std::uint8_t(random() % unsigned(c.colors));
    original.push_back(pixel.index[0]);
  }
  std::vector<std::uint8_t> chosen;
  const std::size_t encoded = EncodedBytes(original, c.codeSize);
  EXPECT_EQ(ChoosePixelsForLzw(options, c.codeSize, chosen), encoded);
  EXPECT_EQ(chosen, original);
  EXPECT_EQ(StandardLzwSize(original.data(), original.size(), c.codeSize), encoded);
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedPixels,
                         ::testing::Values(ChoiceCase{"one_pixel", 2, 1, 1}, ChoiceCase{"flat_run", 4, 100000, 1},
                                           // Past 4094 codes: the table resets.
                                           ChoiceCase{"noise_with_resets", 8, 60000, 256},
                                           ChoiceCase{"few_colours", 3, 20000, 5},
                                           ChoiceCase{"code_size_one_is_two", 1, 500, 2}),
                         [](const auto& info) { return info.param.name; });

// Noise where every other pixel may also be transparent: the choice stays
// within the options, its size is what the encoder writes for it, and runs
// of the transparent index make it smaller than the pixels as they were.
TEST(ChoosePixelsForLzw, PicksAmongTheOptionsAndShortensTheCode) {
  std::mt19937 random(3);
  const int transparent = 255;
  std::vector<PixelOptions> options(40000);
  std::vector<std::uint8_t> original;
  for (std::size_t i = 0; i < options.size(); ++i) {
    options[i].index[0] = std::uint8_t(random() % 64);
    if (i % 5 != 0)
      options[i].Add(transparent);
    original.push_back(options[i].index[0]);
  }
  std::vector<std::uint8_t> chosen;
  const std::size_t size = ChoosePixelsForLzw(options, 8, chosen, transparent);
  ASSERT_EQ(chosen.size(), options.size());
  for (std::size_t i = 0; i < options.size(); ++i)
    EXPECT_TRUE(chosen[i] == options[i].index[0] || (options[i].count > 1 && chosen[i] == transparent)) << i;
  EXPECT_EQ(size, EncodedBytes(chosen, 8));
  EXPECT_LT(size, EncodedBytes(original, 8) / 2);
}

// A screen of width x height on a global table of colors test colours.
std::unique_ptr<TGIFImage> ScreenWithPalette(int width, int height, int colors) {
  auto image = std::make_unique<TGIFImage>();
  image->Header().SetScreenWidth(std::uint16_t(width));
  image->Header().SetScreenHeight(std::uint16_t(height));
  for (const TColor color : test::Palette(colors))
    image->GlobalMap().Append(color);
  return image;
}

// A 8×6 screen with a global table of eight colours.
std::unique_ptr<TGIFImage> Screen() {
  auto image = std::make_unique<TGIFImage>();
  image->Header().SetScreenWidth(8);
  image->Header().SetScreenHeight(6);
  for (int i = 0; i < 8; ++i)
    image->GlobalMap().Append(RGB(std::uint8_t(i * 30), std::uint8_t(200 - i * 20), std::uint8_t(i)));
  return image;
}

std::vector<std::uint8_t> Filled(int width, int height, std::uint8_t color) {
  return std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height), color);
}

void ExpectRecodedPlaysAsBefore(TGIFImage& image) {
  const auto before = test::PlayedTimelineOfPasses(image, 3);
  TightenColorTables(image);
  RecodeChangedAreas(image);
  OrderGlobalTableForNarrowCodes(image);
  GiveFramesSmallTables(image);
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(image, 3), true));
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*test::Load(test::Save(image)), 3), true));
}

// A full picture, then the same picture with one pixel changed: the second
// frame shrinks to that pixel, with no transparency needed.
TEST(RecodeChangedAreas, CutsAFrameToWhereItChangesTheScreen) {
  auto image = Screen();
  AddControl(AddFrame(*image, 0, 0, 8, 6, Filled(8, 6, 2)), 10, dcNone);
  std::vector<std::uint8_t> changed = Filled(8, 6, 2);
  changed[3 * 8 + 5] = 6;
  AddControl(AddFrame(*image, 0, 0, 8, 6, changed), 10, dcNone);
  const auto before = test::PlayedTimelineOfPasses(*image, 2);
  RecodeChangedAreas(*image);
  const TGIFSubImage& second = image->Frames()[1];
  EXPECT_EQ(Rect(second.Left(), second.Top(), second.Left() + second.Width(), second.Top() + second.Height()),
            Rect(5, 3, 6, 4));
  EXPECT_EQ(Pixels(second), std::vector<std::uint8_t>{6});
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*image, 2), true));
}

// A sprite restored to the background over a cleared screen: each frame
// shrinks to its sprite, and as the next sprite covers this one's place the
// clearing is dropped, so the next frame needs only what differs.
TEST(RecodeChangedAreas, SpritesRestoredToTheBackgroundShrinkAndKeepTheirPicture) {
  auto image = Screen();
  const int transparent = 7;
  for (int frame = 0; frame < 3; ++frame) {
    std::vector<std::uint8_t> pixels = Filled(8, 6, transparent);
    for (int y = 1; y < 4; ++y)
      for (int x = 2; x < 5; ++x)
        pixels[std::size_t(y * 8 + x)] = std::uint8_t(x == 3 && y == 2 ? frame : 5);
    AddControl(AddFrame(*image, 0, 0, 8, 6, pixels), 10, dcBackground, transparent);
  }
  image->Frames()[0].Extensions().Insert(0, std::make_unique<TGIFAppExtNSLoop>(image->Frames()[0]));
  const auto before = test::PlayedTimelineOfPasses(*image, 3);
  RecodeChangedAreas(*image);
  EXPECT_EQ(image->Frames()[0].Width(), 3);
  EXPECT_EQ(PlayedDisposal(image->Frames()[0]), dcNone);
  EXPECT_EQ(image->Frames()[1].Width(), 1);
  EXPECT_EQ(image->Frames()[1].Height(), 1);
  // The last frame's clearing is what the first frame of the next pass meets.
  EXPECT_EQ(PlayedDisposal(image->Frames()[2]), dcBackground);
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*image, 3), true));
}

// A face, then the face with one pixel changed, restored to the background,
// then only the face's left half again: the clearing need reach only the
// right half, which the next frame leaves cleared, so the middle frame
// shrinks to the changed pixel and that half.
TEST(RecodeChangedAreas, AClearingReachesOnlyWhatTheNextFrameDoesNotPaint) {
  auto image = Screen();
  const int transparent = 7;
  auto face = [&](int lastColumn, int changed) {
    std::vector<std::uint8_t> pixels = Filled(8, 6, transparent);
    for (int y = 1; y < 5; ++y)
      for (int x = 1; x <= lastColumn; ++x)
        pixels[std::size_t(y * 8 + x)] = std::uint8_t(x == 3 && y == 2 ? changed : 5);
    return pixels;
  };
  AddControl(AddFrame(*image, 0, 0, 8, 6, face(5, 5)), 10, dcNone, transparent);
  AddControl(AddFrame(*image, 0, 0, 8, 6, face(5, 1)), 10, dcBackground, transparent);
  AddControl(AddFrame(*image, 0, 0, 8, 6, face(3, 5)), 10, dcNone, transparent);
  image->Frames()[0].Extensions().Insert(0, std::make_unique<TGIFAppExtNSLoop>(image->Frames()[0]));
  const auto before = test::PlayedTimelineOfPasses(*image, 3);
  RecodeChangedAreas(*image);
  const TGIFSubImage& middle = image->Frames()[1];
  EXPECT_EQ(PlayedDisposal(middle), dcBackground);
  EXPECT_EQ(Rect(middle.Left(), middle.Top(), middle.Left() + middle.Width(), middle.Top() + middle.Height()),
            Rect(3, 1, 6, 5));
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*image, 3), true));
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*test::Load(test::Save(*image)), 3), true));
}

// Every frame restores the picture before it, and so every frame, in every
// pass, is drawn over the cleared screen: restoring is clearing, and the
// frames after the first need only the pixel that changes; the last still
// clears the whole sprite for the next pass.
TEST(RecodeChangedAreas, FramesRestoringTheClearedScreenAreRecodedAsClearing) {
  auto image = Screen();
  const int transparent = 7;
  for (int frame = 0; frame < 4; ++frame) {
    std::vector<std::uint8_t> pixels = Filled(8, 6, transparent);
    for (int y = 1; y < 5; ++y)
      for (int x = 1; x < 6; ++x)
        pixels[std::size_t(y * 8 + x)] = std::uint8_t(x == 3 && y == 2 ? frame : 5);
    AddControl(AddFrame(*image, 0, 0, 8, 6, pixels), 10, dcPrevious, transparent);
  }
  image->Frames()[0].Extensions().Insert(0, std::make_unique<TGIFAppExtNSLoop>(image->Frames()[0]));
  const auto before = test::PlayedTimelineOfPasses(*image, 3);
  RecodeChangedAreas(*image);
  for (int frame = 0; frame < 4; ++frame)
    EXPECT_NE(PlayedDisposal(image->Frames()[frame]), dcPrevious) << frame;
  for (int frame = 1; frame < 3; ++frame)
    EXPECT_EQ(image->Frames()[frame].Width() * image->Frames()[frame].Height(), 1) << frame;
  EXPECT_EQ(PlayedDisposal(image->Frames()[3]), dcBackground);
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*image, 3), true));
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*test::Load(test::Save(*image)), 3), true));
}

// The first frame restores the cleared screen only in the first pass: from
// the second pass on it restores what the last frame left, which the frame
// after it does not paint again (under the first frame's one pixel). It must
// keep restoring that.
TEST(RecodeChangedAreas, ALaterPassRestoresWhatTheLastFrameLeft) {
  auto image = Screen();
  const int transparent = 7;
  std::vector<std::uint8_t> first = Filled(8, 6, transparent);
  first[1 * 8 + 1] = 3;
  AddControl(AddFrame(*image, 0, 0, 8, 6, first), 10, dcPrevious, transparent);
  AddControl(AddFrame(*image, 0, 5, 1, 1, {4}), 10, dcNone);
  AddControl(AddFrame(*image, 0, 0, 2, 2, Filled(2, 2, 6)), 10, dcNone);
  image->Frames()[0].Extensions().Insert(0, std::make_unique<TGIFAppExtNSLoop>(image->Frames()[0]));
  const auto before = test::PlayedTimelineOfPasses(*image, 3);
  RecodeChangedAreas(*image);
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*image, 3), true));
}

// From the second pass on, the frame with the looping block is drawn over
// the last frame, not over the one before it: it keeps what repeats the
// frame before it.
TEST(RecodeChangedAreas, TheRestartFrameOfALaterLoopBlockKeepsWhatItRepeats) {
  auto image = Screen();
  for (const std::uint8_t color : {1, 1, 4})
    AddControl(AddFrame(*image, 0, 0, 8, 6, Filled(8, 6, color)), 10, dcNone);
  image->Frames()[1].Extensions().Insert(0, std::make_unique<TGIFAppExtNSLoop>(image->Frames()[1]));
  const auto before = test::PlayedTimelineOfPasses(*image, 3);
  RecodeChangedAreas(*image);
  EXPECT_EQ(Pixels(image->Frames()[1]), Filled(8, 6, 1));
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*image, 3), true));
}

// A table of 255 colours, every one of them shown by what the second frame
// changes: no entry is free for a transparent index, but the written table
// has room for one more (it is padded to 256 anyway). The unchanged middle
// becomes transparent through that entry.
TEST(RecodeChangedAreas, AFullTableOfShownColoursTakesTheEntryAfterItsLast) {
  auto image = ScreenWithPalette(40, 40, 255);
  std::mt19937 random(5);
  std::vector<std::uint8_t> first(40 * 40), second(40 * 40);
  for (std::size_t i = 0; i < first.size(); ++i) {
    first[i] = std::uint8_t(random() % 255);
    const int x = int(i % 40), y = int(i / 40);
    const bool middle = x >= 8 && x < 32 && y >= 8 && y < 32;
    second[i] = middle ? first[i] : std::uint8_t((i * 7 + 3) % 255);
  }
  AddControl(AddFrame(*image, 0, 0, 40, 40, first), 10, dcNone);
  AddControl(AddFrame(*image, 0, 0, 40, 40, second), 10, dcNone);
  const auto before = test::PlayedTimelineOfPasses(*image, 2);
  RecodeChangedAreas(*image);
  EXPECT_EQ(TransparentIndexOf(image->Frames()[1]), 255);
  EXPECT_EQ(image->GlobalMap().Count(), 256);
  EXPECT_EQ(image->GlobalMap().Depth(), 8);
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*image, 2), true));
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*test::Load(test::Save(*image)), 2), true));
}

// Six colours shown up to index 6 and a transparent entry at 9: the table
// drops to seven entries (three bits) and the transparent index moves to
// the one entry below that the frame does not show.
TEST(TightenColorTables, CutsATableToItsShownColours) {
  auto image = Screen();
  image->GlobalMap().Append(RGB(9, 9, 9));
  image->GlobalMap().Append(RGB(0, 0, 0));
  std::vector<std::uint8_t> pixels{0, 1, 2, 4, 5, 6, 9, 9, 9, 9, 9, 9};
  AddControl(AddFrame(*image, 0, 0, 4, 3, pixels), 10, dcNone, 9);
  const auto before = test::PlayedTimelineOfPasses(*image, 1);
  TightenColorTables(*image);
  EXPECT_EQ(image->GlobalMap().Count(), 7);
  EXPECT_EQ(TransparentIndexOf(image->Frames()[0]), 3);
  EXPECT_EQ(Pixels(image->Frames()[0]), (std::vector<std::uint8_t>{0, 1, 2, 4, 5, 6, 3, 3, 3, 3, 3, 3}));
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*test::Load(test::Save(*image)), 1), true));
}

// A large frame that shows three colours of a 256-colour table is written
// with two-bit codes in a table of its own; a small one stays on the global
// table, which the other frame still needs, and so does a frame of its first
// three colours.
TEST(GiveFramesSmallTables, TakesATableOfItsOwnWhereThatIsSmaller) {
  auto image = ScreenWithPalette(64, 64, 256);
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i)
    all[std::size_t(i)] = std::uint8_t(i);
  AddControl(AddFrame(*image, 0, 0, 16, 16, all), 10, dcNone);
  std::vector<std::uint8_t> three(64 * 64);
  for (std::size_t i = 0; i < three.size(); ++i)
    three[i] = std::uint8_t(i * 7 % 11 < 5 ? 200 : i % 3 == 0 ? 17 : 90);
  AddControl(AddFrame(*image, 0, 0, 64, 64, three), 10, dcNone, 90);
  std::vector<std::uint8_t> lowThree(three.size());
  for (std::size_t i = 0; i < three.size(); ++i)
    lowThree[i] = std::uint8_t(three[i] % 3);
  AddControl(AddFrame(*image, 0, 0, 64, 64, lowThree), 10, dcNone);
  const auto before = test::PlayedTimelineOfPasses(*image, 1);
  const std::size_t size = test::Save(*image).size();
  GiveFramesSmallTables(*image);
  EXPECT_EQ(image->Frames()[0].LocalMap().Count(), 0);
  EXPECT_EQ(image->Frames()[1].LocalMap().Count(), 3);
  // Indices 0 to 2 of the global table are written with two-bit codes too.
  EXPECT_EQ(image->Frames()[2].LocalMap().Count(), 0);
  EXPECT_EQ(image->GlobalMap().Count(), 256);
  EXPECT_LT(test::Save(*image).size(), size);
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*test::Load(test::Save(*image)), 1), true));
}

// A frame of three of the 64 colours, the last three: they move to the
// first entries, so its codes need two bits instead of six; the colours
// shown, the transparent pixels and the background colour stay.
TEST(OrderGlobalTableForNarrowCodes, MovesTheColoursOfAFrameOfFewToTheFirstEntries) {
  auto image = ScreenWithPalette(16, 16, 64);
  image->Header().SetBackgroundIndex(61);
  std::vector<std::uint8_t> all(256), few(256);
  for (std::size_t i = 0; i < all.size(); ++i) {
    all[i] = std::uint8_t(i % 64);
    few[i] = std::uint8_t(i % 5 == 0 ? 63 : 60 + i % 2);
  }
  AddControl(AddFrame(*image, 0, 0, 16, 16, all), 10, dcNone);
  AddControl(AddFrame(*image, 0, 0, 16, 16, few), 10, dcNone, 63);
  const TColor background = image->GlobalMap().ColorAt(61);
  const auto before = test::PlayedTimelineOfPasses(*image, 2);
  OrderGlobalTableForNarrowCodes(*image);
  const std::vector<std::uint8_t> moved = Pixels(image->Frames()[1]);
  EXPECT_LT(*std::max_element(moved.begin(), moved.end()), 4);
  EXPECT_EQ(image->GlobalMap().ColorAt(image->Header().BackgroundIndex()), background);
  EXPECT_EQ(image->GlobalMap().Count(), 64);
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*image, 2), true));
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*test::Load(test::Save(*image)), 2), true));
}

class RecodedAnimation : public ::testing::TestWithParam<test::NamedAnimation> {};

TEST_P(RecodedAnimation, PlaysAsBeforeInEveryPass) {
  auto image = GetParam().build();
  ExpectRecodedPlaysAsBefore(*image);
}

// Each recoded frame of the animation encodes no larger than its own pixels
// over the same area: where the choice among look-alike indices, which
// looks only a few pixels ahead, packs worse, the frame keeps them.
void ExpectNoFrameEncodesLargerThanItsOwnPixels(TGIFImage& image) {
  TGIFImage original;
  original.Assign(&image);
  RecodeChangedAreas(image);
  ASSERT_EQ(image.Frames().Count(), original.Frames().Count());
  for (int k = 0; k < image.Frames().Count(); ++k) {
    const TGIFSubImage& recoded = image.Frames()[k];
    TGIFSubImage& before = original.Frames()[k];
    if (recoded.IsEmpty() || recoded.Interlaced() || TransparentIndexOf(recoded) != TransparentIndexOf(before) ||
        recoded.LocalMap().Count() != before.LocalMap().Count())
      continue;
    const int codeSize = before.LocalMap().Count() > 0 ? before.LocalMap().Depth() : original.TableDepth();
    const int left = recoded.Left() - before.Left(), top = recoded.Top() - before.Top();
    CropFrame(before, Rect(left, top, left + recoded.Width(), top + recoded.Height()));
    EXPECT_LE(EncodedBytes(Pixels(recoded), codeSize), EncodedBytes(Pixels(before), codeSize)) << "frame " << k;
  }
}

TEST_P(RecodedAnimation, NoFrameEncodesLargerThanItsOwnPixels) {
  ExpectNoFrameEncodesLargerThanItsOwnPixels(*GetParam().build());
}

// Lines over a plain background, then other lines on a transparent frame
// that also paints some old line pixels with the background: choosing the
// background's colour for unchanged pixels packs worse than the transparent
// pixels as they are.
TEST(RecodeChangedAreas, KeepsThePixelsAsTheyAreWhereTheyPackTighter) {
  auto image = std::make_unique<TGIFImage>();
  image->Header().SetScreenWidth(32);
  image->Header().SetScreenHeight(32);
  for (const int shade : {0, 1, 2, 3, 4, 5, 0, 1})
    image->GlobalMap().Append(RGB(std::uint8_t(shade * 30), std::uint8_t(200 - shade * 20), std::uint8_t(shade)));
  std::vector<std::uint8_t> lines(32 * 32), next(32 * 32);
  std::mt19937 random(11);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const std::size_t i = std::size_t(y) * 32 + x;
      lines[i] = (x * 2 + y) % 6 == 0 ? 2 : 1;
      if ((x * 5 - y) % 9 == 0)
        next[i] = std::uint8_t(3 + (x + y) % 2);
      else
        next[i] = lines[i] == 2 && random() % 2 ? 1 : 7;
    }
  AddFrame(*image, 0, 0, 32, 32, lines);
  AddControl(AddFrame(*image, 0, 0, 32, 32, next), 10, dcNone, 7);
  const auto before = test::PlayedTimelineOfPasses(*image, 2);
  ExpectNoFrameEncodesLargerThanItsOwnPixels(*image);
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*image, 2), true));
}

// Changes scattered over a patterned picture, on a frame that repaints
// most unchanged pixels with their own colour: the choices, following the
// pattern's strings, pack worse than one plain hole over everything that
// stays. With the transparent index given, and with one to be found.
class ScatteredChanges : public ::testing::TestWithParam<bool> {};

TEST_P(ScatteredChanges, EncodeNoLargerThanEveryUnchangedPixelTransparent) {
  const bool givenTransparent = GetParam();
  const int n = 48;
  auto image = ScreenWithPalette(n, n, 8);
  std::vector<std::uint8_t> picture(n * n), next(n * n);
  std::mt19937 random(5);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const std::size_t i = std::size_t(y) * n + x;
      picture[i] = std::uint8_t(((x ^ y) * 3 + x) % 5);
      const bool changed = (x / 8 + y / 8) % 3 == 0 ? random() % 3 == 0 : random() % 17 == 0;
      if (changed)
        next[i] = std::uint8_t((picture[i] + 1 + random() % 5) % 6);
      else
        next[i] = givenTransparent && random() % 4 == 0 ? 7 : picture[i];
    }
  AddFrame(*image, 0, 0, n, n, picture);
  AddControl(AddFrame(*image, 0, 0, n, n, next), 10, dcNone, givenTransparent ? 7 : -1);
  const auto before = test::PlayedTimelineOfPasses(*image, 2);
  RecodeChangedAreas(*image);
  EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimelineOfPasses(*image, 2), true));

  const TGIFSubImage& recoded = image->Frames()[1];
  const int transparent = TransparentIndexOf(recoded);
  ASSERT_GE(transparent, 0);
  std::vector<std::uint8_t> hole;
  for (int y = recoded.Top(); y < recoded.Top() + recoded.Height(); ++y)
    for (int x = recoded.Left(); x < recoded.Left() + recoded.Width(); ++x) {
      const std::size_t i = std::size_t(y) * n + x;
      hole.push_back(next[i] == picture[i] || next[i] == 7 ? std::uint8_t(transparent) : next[i]);
    }
  EXPECT_LE(EncodedBytes(Pixels(recoded), 3), EncodedBytes(hole, 3));
}

INSTANTIATE_TEST_SUITE_P(Transparency, ScatteredChanges, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "given" : "found"; });

INSTANTIATE_TEST_SUITE_P(Table, RecodedAnimation, ::testing::ValuesIn(test::OptimizerAnimations()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace avuz
