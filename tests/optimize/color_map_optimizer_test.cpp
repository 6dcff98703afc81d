/*
 * Checks the colour-table optimizer on small hand-built images. It drops unused colours, sorts
 * entries by use and places a black transparent entry last. It remaps every pixel and the control
 * block's transparent index to the new slots. It folds equal colours of local tables into the
 * global table and deletes the local tables. Colours beyond 256 entries are sent to the nearest
 * kept channel sum. Indices beyond a table are repaired and logged. RunColorMapOptimizer returns
 * how many colours end up shown differently.
 */
#include <gtest/gtest.h>
#include <vector>

#include "optimize/color_map_optimizer.h"
#include "gif/gif_graphic_control.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using test::AddControl;
using test::AddFrame;
using test::Pixels;

TEST(ColorMapOptimizer, KeepsUsedColoursMostUsedFirstWithBlackTransparentEntryLast) {
  TGIFImage image;
  const std::vector<TColor> colors{RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0), RGB(50, 0, 0)};
  for (TColor color : colors)
    image.GlobalMap().Append(color);
  // Index 3 is shown 3 + 1 times and index 1 is shown 2 + 1 times. Index 4 is transparent, and
  // indices 0 and 2 are never shown. That leaves three entries: colors[3], then colors[1], then
  // black for transparency, so pixels 3, 1 and 4 become 0, 1 and 2.
  AddControl(AddFrame(image, 0, 0, 3, 2, {3, 1, 3, 4, 3, 1}), 10, dcKeep, 4);
  AddFrame(image, 0, 0, 2, 1, {1, 3});
  TColorMapOptimizer optimizer(image);
  optimizer.Execute();
  EXPECT_TRUE(optimizer.UsesTransparency());
  ASSERT_EQ(image.GlobalMap().Count(), 3);
  EXPECT_TRUE(image.GlobalMap().Sorted());
  EXPECT_EQ(image.GlobalMap().ColorAt(0), colors[3]);
  EXPECT_EQ(image.GlobalMap().ColorAt(1), colors[1]);
  EXPECT_EQ(image.GlobalMap().ColorAt(2), RGB(0, 0, 0));
  EXPECT_EQ(optimizer.TransparentSlot(), 2);
  EXPECT_EQ(Pixels(image.Frames()[0]), (std::vector<std::uint8_t>{0, 1, 0, 2, 0, 1}));
  EXPECT_EQ(image.Frames()[0].ControlBlock()->TransparentIndex(), 2);
  EXPECT_EQ(Pixels(image.Frames()[1]), (std::vector<std::uint8_t>{1, 0}));
}

TEST(ColorMapOptimizer, PixelsBeyondTheirTableCountAsChangedColours) {
  // Repaired to entry 0 they show a colour they did not show before: the
  // merge is not lossless, and --all must not take it.
  TGIFImage image;
  image.GlobalMap().Append(RGB(10, 0, 0));
  image.GlobalMap().Append(RGB(20, 0, 0));
  AddFrame(image, 0, 0, 2, 2, {0, 1, 5, 6});
  // Indices 5 and 6 both lie beyond the two-entry table, so two colours count as changed.
  EXPECT_EQ(RunColorMapOptimizer(image), 2);
  EXPECT_EQ(Pixels(image.Frames()[0]), (std::vector<std::uint8_t>{0, 1, 0, 0}));
}

TEST(ColorMapOptimizer, MergesEqualColoursOfAllTablesAndDeletesTheLocalTables) {
  TGIFImage image;
  image.GlobalMap().Append(RGB(1, 2, 3));
  image.GlobalMap().Append(RGB(9, 9, 9));
  AddFrame(image, 0, 0, 2, 1, {0, 1});
  TGIFSubImage& local = AddFrame(image, 0, 0, 3, 1, {0, 1, 2});
  for (TColor color : {RGB(9, 9, 9), RGB(1, 2, 3), RGB(9, 9, 9)})
    local.LocalMap().Append(color);
  // Shows no transparent pixel: loses its transparency.
  TGIFGraphicControlExtension& control = AddControl(local, 5, dcKeep, 1);
  // Pixels become {0, 0, 2}, so transparent index 1 is no longer shown.
  local.Indices()[1] = 0;
  // All three local entries match global colours, so no colour changes. RGB(9, 9, 9) is shown 1 +
  // 3 times and RGB(1, 2, 3) once, which puts RGB(9, 9, 9) first and turns the first frame's {0,
  // 1} into {1, 0}.
  EXPECT_EQ(RunColorMapOptimizer(image), 0);
  EXPECT_FALSE(control.Transparent());
  EXPECT_EQ(local.LocalMap().Count(), 0);
  ASSERT_EQ(image.GlobalMap().Count(), 2);
  EXPECT_EQ(image.GlobalMap().ColorAt(0), RGB(9, 9, 9));
  EXPECT_EQ(Pixels(local), (std::vector<std::uint8_t>{0, 0, 0}));
  EXPECT_EQ(Pixels(image.Frames()[0]), (std::vector<std::uint8_t>{1, 0}));
}

// 300 colours on local tables and transparency: 255 fit, the 45 least used
// go to the kept colour of the nearest channel sum.
TEST(ColorMapOptimizer, MapsColoursThatDoNotFitToTheNearestChannelSum) {
  TGIFImage image;
  for (int part = 0; part < 2; ++part) {
    std::vector<std::uint8_t> pixels;
    TGIFSubImage& frame = AddFrame(image, 0, 0, 1, 1, {0});
    for (int i = 0; i < 150; ++i) {
      const int value = part * 150 + i;
      // Colour k has the channel sum k + k / 128 and is used 300 - k times.
      frame.LocalMap().Append(RGB(std::uint8_t(value / 2 + value % 2), std::uint8_t(value / 2), std::uint8_t(value / 128)));
      // Index i is repeated 300 − value times, so each colour is used less often than the one
      // before it.
      pixels.insert(pixels.end(), std::size_t(300 - value), std::uint8_t(i));
    }
    // One pixel of index 150 points at the black entry appended below, which the control block
    // makes transparent.
    pixels.push_back(150);
    frame.SetPlacement(0, 0, int(pixels.size()), 1);
    std::copy(pixels.begin(), pixels.end(), frame.Indices());
    frame.LocalMap().Append(RGB(0, 0, 0));
    AddControl(frame, 5, dcKeep, 150);
  }
  // Frame 1's local index 104 holds colour 150 + 104 = 254, the last of the 255 colours kept
  // before the transparent slot at 255.
  const TColor lastKept = image.Frames()[1].LocalMap().ColorAt(254 - 150);
  TColorMapOptimizer optimizer(image);
  optimizer.Execute();
  EXPECT_EQ(optimizer.MappedColors(), 45);
  EXPECT_EQ(image.GlobalMap().Count(), 256);
  EXPECT_EQ(image.GlobalMap().ColorAt(254), lastKept);
  EXPECT_EQ(optimizer.TransparentSlot(), 255);
  const TGIFSubImage& second = image.Frames()[1];
  // Every pixel of colour 299 (used once) now shows colour 254.
  EXPECT_EQ(second.Indices()[second.IndicesSize() - 2], 254);
  // The frame's final, transparent pixel now uses the merged table's transparent slot.
  EXPECT_EQ(second.Indices()[second.IndicesSize() - 1], 255);
}

TEST(ColorMapOptimizer, RepairsIndicesBeyondTheTable) {
  TGIFImage image;
  // The log is attached before the optimizer runs, so the repair's diagnostic is captured.
  test::DiagnosticLog log;
  log.Attach(image);
  image.GlobalMap().Append(RGB(5, 5, 5));
  image.GlobalMap().Append(RGB(6, 6, 6));
  AddFrame(image, 0, 0, 3, 1, {1, 7, 1});
  RunColorMapOptimizer(image);
  EXPECT_EQ(log.messages, std::vector<std::string>{"Color not in color table"});
  // The repaired pixel is checked through its colour rather than its index, because sorting may
  // move the entry.
  EXPECT_EQ(image.GlobalMap().ColorAt(image.Frames()[0].Indices()[1]), RGB(5, 5, 5));
}

} // namespace
} // namespace avuz
