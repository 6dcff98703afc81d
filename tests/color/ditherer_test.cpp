#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "color/color_lookup.h"
#include "color/floyd_steinberg_ditherer.h"
#include "color/kernel_ditherers.h"

namespace avuz {
namespace {

using Grid = std::vector<std::vector<int>>; // [row][column]
using MakeDitherer = std::function<std::unique_ptr<TDitherEngine>(int width, TColorLookup&)>;

template <typename T>
MakeDitherer Maker() {
  return [](int width, TColorLookup& lookup) { return std::make_unique<T>(width, lookup); };
}

struct Kind {
  const char* name;
  MakeDitherer make;
};

const Kind kAllDitherers[] = {{"nearest", Maker<TDitherEngine>()},
                              {"floyd-steinberg", Maker<TFloydSteinbergDitherer>()},
                              {"stucki", Maker<TStuckiDitherer>()},
                              {"sierra", Maker<TSierraDitherer>()},
                              {"jajuni", Maker<TJaJuNiDitherer>()},
                              {"steve-arche", Maker<TSteveArcheDitherer>()},
                              {"burkes", Maker<TBurkesDitherer>()}};

// Answers grey inputs exactly (no error), except one trigger level that it
// answers with a fixed grey; records every grey level it was asked for.
class RecordingLookup : public TColorLookup {
public:
  RecordingLookup(int trigger, int answer) : TColorLookup(256), trigger_(trigger), answer_(answer) {}
  std::uint8_t MatchColor(std::uint8_t red, std::uint8_t, std::uint8_t, std::uint8_t& outRed,
                          std::uint8_t& outGreen, std::uint8_t& outBlue) override {
    asked.push_back(red);
    const auto level = std::uint8_t(red == trigger_ ? answer_ : red);
    outRed = outGreen = outBlue = level;
    return level;
  }
  std::vector<int> asked;

private:
  int trigger_, answer_;
};

// Walks a grey picture as the reduction driver does; answers the indices,
// and the columns in visiting order through `visits`.
Grid Walk(TDitherEngine& ditherer, const Grid& picture, std::vector<int>* visits = nullptr) {
  Grid indices(picture.size(), std::vector<int>(picture[0].size()));
  const int width = int(picture[0].size());
  for (std::size_t y = 0; y < picture.size(); ++y) {
    for (int x = ditherer.CurrentColumn(); x >= 0 && x < width; x = ditherer.CurrentColumn()) {
      if (visits)
        visits->push_back(x);
      const auto v = std::uint8_t(picture[y][std::size_t(x)]);
      std::uint8_t r, g, b;
      indices[y][std::size_t(x)] = ditherer.DitherPixel(v, v, v, r, g, b);
    }
    ditherer.EndRow();
  }
  return indices;
}

TEST(Ditherers, WalkRowsInSerpentineOrder) {
  for (const Kind& kind : kAllDitherers) {
    TGrayScaleLookup lookup;
    const auto ditherer = kind.make(3, lookup);
    std::vector<int> visits;
    Walk(*ditherer, Grid(3, std::vector<int>(3, 90)), &visits);
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 2, 1, 0, 0, 1, 2})) << kind.name;
  }
}

TEST(Ditherers, ExactColoursGiveTheNearestResult) {
  // Cube colours only: the cube lookup answers each with itself, so no error
  // arises and every ditherer agrees with plain matching.
  std::mt19937 random(3);
  const int width = 9, height = 6;
  std::vector<std::array<std::uint8_t, 3>> pixels(width * height);
  for (auto& p : pixels)
    for (auto& channel : p)
      channel = std::uint8_t(51 * (random() % 6));
  auto run = [&](TDitherEngine& ditherer) {
    std::vector<int> out(pixels.size());
    for (int y = 0; y < height; ++y) {
      for (int x = ditherer.CurrentColumn(); x >= 0 && x < width; x = ditherer.CurrentColumn()) {
        const auto& p = pixels[std::size_t(y * width + x)];
        std::uint8_t r, g, b;
        out[std::size_t(y * width + x)] = ditherer.DitherPixel(p[0], p[1], p[2], r, g, b);
      }
      ditherer.EndRow();
    }
    return out;
  };
  TNetscapeColorLookup lookup;
  TDitherEngine nearest(width, lookup);
  const std::vector<int> expected = run(nearest);
  for (const Kind& kind : kAllDitherers)
    EXPECT_EQ(run(*kind.make(width, lookup)), expected) << kind.name;
}

// Floyd-Steinberg fixtures worked out by hand, grey levels through the
// black-and-white lookup (white above 127), errors held times 16.

TEST(FloydSteinberg, ArithmeticOverTwoRows) {
  TMonochromeLookup lookup;
  TFloydSteinbergDitherer ditherer(3, lookup);
  // Row 0: 100 -> black (e 100); 100 + 708/16 = 144 -> white (e -111);
  // 100 - 769/16 = 52 -> black. Row 1 right to left: 100 -> black;
  // 100 + 857/16 = 153 -> white; 100 - 1005/16 = 38 -> black.
  EXPECT_EQ(Walk(ditherer, Grid(2, std::vector<int>(3, 100))), (Grid{{0, 1, 0}, {0, 1, 0}}));
  const int expectedRow[] = {300, 88, -296, 194, 300};
  for (int entry = 0; entry < 5; ++entry)
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_EQ(ditherer.ErrorEntry(channel, entry), expectedRow[entry]) << entry;
}

TEST(FloydSteinberg, ClampsAndSkipsZeroErrors) {
  TMonochromeLookup lookup;
  TFloydSteinbergDitherer ditherer(2, lookup);
  // Row 0: 100 -> black, carry 700; then 255 + 44 clamps to 255 -> white with
  // error 0 (measured from the clamped value), which writes nothing. Row 1
  // reads entry 2 (500) under a white pixel: zero error again, the entry
  // keeps its value.
  EXPECT_EQ(Walk(ditherer, Grid{{100, 255}, {255, 255}}), (Grid{{0, 1}, {1, 1}}));
  const int expectedRow[] = {300, 0, 500, 0};
  for (int entry = 0; entry < 4; ++entry)
    EXPECT_EQ(ditherer.ErrorEntry(0, entry), expectedRow[entry]) << entry;
}

TEST(FloydSteinberg, OnePixelWideRows) {
  TMonochromeLookup lookup;
  TFloydSteinbergDitherer ditherer(1, lookup);
  // Left-to-right rows read and write entry 0, right-to-left rows entry 2,
  // every row end stores into entry 1. Row 2 therefore reads the 300 that
  // row 0 left in entry 0: 100 + 308/16 = 119, still black.
  EXPECT_EQ(Walk(ditherer, Grid(3, std::vector<int>(1, 100))), (Grid{{0}, {0}, {0}}));
  EXPECT_EQ(ditherer.ErrorEntry(1, 0), 357);
  EXPECT_EQ(ditherer.ErrorEntry(1, 1), 595);
  EXPECT_EQ(ditherer.ErrorEntry(1, 2), 300);
}

// Floyd-Steinberg straight from its description, one pixel at a time over
// per-channel rows: the reference for the ditherer's own loops.
std::vector<std::uint8_t> ReferenceFloydSteinberg(const std::vector<std::uint8_t>& bgr, int width, int height,
                                                  TColorLookup& lookup) {
  std::vector<std::uint8_t> indices(std::size_t(width * height));
  std::vector<int> rows[3];
  for (auto& row : rows)
    row.assign(std::size_t(width) + 2, 0);
  for (int y = 0; y < height; ++y) {
    const int direction = y % 2 == 0 ? 1 : -1;
    int position = direction == 1 ? 0 : width + 1;
    int carry[3] = {}, below[3] = {}, behind[3] = {};
    for (int i = 0; i < width; ++i, position += direction) {
      const int x = direction == 1 ? i : width - 1 - i;
      const std::uint8_t* pixel = &bgr[std::size_t(3 * (y * width + x))];
      const int input[3] = {pixel[2], pixel[1], pixel[0]};
      std::uint8_t target[3], chosen[3];
      for (int c = 0; c < 3; ++c) {
        carry[c] = std::clamp(input[c] + (rows[c][std::size_t(position)] + carry[c] + 8) / 16, 0, 255);
        target[c] = std::uint8_t(carry[c]);
      }
      indices[std::size_t(y * width + x)] =
          lookup.MatchColor(target[0], target[1], target[2], chosen[0], chosen[1], chosen[2]);
      for (int c = 0; c < 3; ++c) {
        const int e = carry[c] - chosen[c];
        carry[c] = e;
        if (e == 0)
          continue;
        rows[c][std::size_t(position)] = behind[c] + 3 * e;
        behind[c] = below[c] + 5 * e;
        below[c] = e;
        carry[c] = 7 * e;
      }
    }
    for (int c = 0; c < 3; ++c)
      rows[c][std::size_t(position)] = behind[c];
  }
  return indices;
}

TEST(FloydSteinberg, RowLoopsMatchThePlainWalk) {
  // Random noise, which errs everywhere and saturates often, and smooth
  // ramps; edge sizes; the cube (matched inline) and a cached palette
  // lookup (matched through the lookup).
  std::mt19937 random(11);
  Palette palette(40);
  for (PaletteEntry& entry : palette)
    entry = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), 0};
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {37, 23}, {64, 5}};
  for (const auto& [width, height] : sizes) {
    for (const bool noise : {true, false}) {
      std::vector<std::uint8_t> bgr(std::size_t(3 * width * height));
      for (std::size_t i = 0; i < bgr.size(); ++i)
        bgr[i] = noise ? std::uint8_t(random()) : std::uint8_t((i * 7 / 3 + i / 17) % 256);
      for (const bool cube : {true, false}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height << (noise ? " noise" : " ramp")
                                        << (cube ? " cube" : " palette"));
        auto makeLookup = [&]() -> std::unique_ptr<TColorLookup> {
          if (cube)
            return std::make_unique<TNetscapeColorLookup>();
          return std::make_unique<TFastColorLookup>(palette);
        };
        const auto referenceLookup = makeLookup();
        const std::vector<std::uint8_t> expected = ReferenceFloydSteinberg(bgr, width, height, *referenceLookup);

        const auto rowLookup = makeLookup();
        TFloydSteinbergDitherer byRow(width, *rowLookup);
        std::vector<std::uint8_t> rows(expected.size());
        for (int y = 0; y < height; ++y)
          byRow.DitherRow(&bgr[std::size_t(3 * y * width)], &rows[std::size_t(y * width)]);
        EXPECT_EQ(rows, expected);

        const auto pixelLookup = makeLookup();
        TFloydSteinbergDitherer byPixel(width, *pixelLookup);
        std::vector<std::uint8_t> pixels(expected.size());
        for (int y = 0; y < height; ++y) {
          for (int x = byPixel.CurrentColumn(); x >= 0 && x < width; x = byPixel.CurrentColumn()) {
            const std::uint8_t* p = &bgr[std::size_t(3 * (y * width + x))];
            std::uint8_t r, g, b;
            pixels[std::size_t(y * width + x)] = byPixel.DitherPixel(p[2], p[1], p[0], r, g, b);
          }
          byPixel.EndRow();
        }
        EXPECT_EQ(pixels, expected);
        for (int entry = 0; entry < width + 2; ++entry)
          for (int channel = 0; channel < 3; ++channel)
            ASSERT_EQ(byRow.ErrorEntry(channel, entry), byPixel.ErrorEntry(channel, entry)) << entry;
      }
    }
  }
}

// The kernel ditherers: one pixel of a flat picture carries an error; the
// levels the lookup is then asked for reveal, pixel by pixel, the weight
// that reached it: 50 + (weight * error + divisor / 2) / divisor.
struct KernelCase {
  const char* name;
  MakeDitherer make;
  int divisor;
  Grid weights; // rows from the erring pixel's row down; columns centred on it
};

const KernelCase kKernels[] = {
    {"stucki", Maker<TStuckiDitherer>(), 42, {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}}},
    {"sierra", Maker<TSierraDitherer>(), 32, {{0, 0, 0, 5, 3}, {2, 4, 5, 4, 2}, {0, 2, 3, 2, 0}}},
    {"jajuni", Maker<TJaJuNiDitherer>(), 48, {{0, 0, 0, 7, 5}, {3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}}},
    {"burkes", Maker<TBurkesDitherer>(), 32, {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}}},
    {"steve-arche",
     Maker<TSteveArcheDitherer>(),
     200,
     {{0, 0, 0, 0, 0, 32, 0},
      {12, 0, 26, 0, 30, 0, 16},
      {0, 12, 0, 26, 0, 12, 0},
      {5, 0, 12, 0, 12, 0, 5}}},
};

TEST(KernelDitherers, SpreadTheErrorByTheirKernels) {
  for (const KernelCase& kernel : kKernels) {
    const int width = int(kernel.weights[0].size());
    const int centre = width / 2;
    // The erring pixel on a left-to-right row (0) and on a mirrored one (1);
    // a positive error (200 answered by 0) and a negative one (200 by 255).
    for (const int firstRow : {0, 1}) {
      for (const int answer : {0, 255}) {
        const int error = 200 - answer;
        Grid picture(std::size_t(firstRow) + kernel.weights.size(), std::vector<int>(std::size_t(width), 50));
        picture[std::size_t(firstRow)][std::size_t(centre)] = 200;
        RecordingLookup lookup(200, answer);
        const auto ditherer = kernel.make(width, lookup);
        Walk(*ditherer, picture);

        Grid asked(picture.size(), std::vector<int>(std::size_t(width)));
        std::size_t call = 0;
        for (std::size_t y = 0; y < picture.size(); ++y)
          for (int i = 0; i < width; ++i)
            asked[y][std::size_t(y % 2 == 0 ? i : width - 1 - i)] = lookup.asked[call++];

        Grid expected(picture.size(), std::vector<int>(std::size_t(width), 50));
        expected[std::size_t(firstRow)][std::size_t(centre)] = 200;
        const int direction = firstRow % 2 == 0 ? 1 : -1;
        for (std::size_t k = 0; k < kernel.weights.size(); ++k)
          for (int x = 0; x < width; ++x) {
            const int weight = kernel.weights[k][std::size_t(centre + (x - centre) * direction)];
            if (weight != 0)
              expected[std::size_t(firstRow) + k][std::size_t(x)] =
                  50 + (weight * error + kernel.divisor / 2) / kernel.divisor;
          }
        EXPECT_EQ(asked, expected) << kernel.name << " row " << firstRow << " error " << error;
      }
    }
  }
}

TEST(KernelDitherers, ClampBeforeMatching) {
  // A saturated error pushes the next pixel past 255: the lookup is asked
  // for 255, never more.
  for (const KernelCase& kernel : kKernels) {
    RecordingLookup lookup(200, 0);
    const auto ditherer = kernel.make(3, lookup);
    Walk(*ditherer, Grid{{200, 250, 250}});
    // Stevenson-Arce skips the next pixel and lands two ahead.
    const std::size_t hit = kernel.name == std::string("steve-arche") ? 2 : 1;
    EXPECT_EQ(lookup.asked[hit], 255) << kernel.name;
  }
}

} // namespace
} // namespace avuz
