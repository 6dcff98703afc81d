/*
 * Tests the colour table a GIF document keeps, both the global one and a frame's local one. It
 * covers how the bit depth and capacity follow the entry count, and how bad indices are handled.
 * Reads from a non-empty table report the problem and go on, while writes throw. Find answers the
 * last match until a usage sort has run. The sort counts pixels across the frames, reorders the
 * entries by use, remaps the pixels, keeps the transparent index pointing at the same colour and
 * drops entries nothing uses.
 */
#include <gtest/gtest.h>

#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "support/expect_gif_error.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using test::AddControl;
using test::AddFrame;

// The depth is the smallest bit count whose power of two holds the entries. 3 entries need 2 bits
// (4 slots), 17 need 5 (32), and an empty table has depth 0.
TEST(ColorMap, DepthCapacityAndOverflow) {
  TGIFImage image;
  TGIFColorMap& map = image.GlobalMap();
  EXPECT_EQ(map.Depth(), 0);
  const struct {
    int count, depth;
  } depths[] = {{1, 1}, {2, 1}, {3, 2}, {16, 4}, {17, 5}, {256, 8}};
  for (const auto& row : depths) {
    // Each row starts from an empty table, so the depth reflects that row's count alone.
    map.Reset();
    for (int i = 0; i < row.count; ++i)
      map.Append(RGB(std::uint8_t(i), 0, 0));
    EXPECT_EQ(map.Depth(), row.depth) << row.count << " entries";
  }
  // The last row left 256 entries, so one more append must throw and leave the count at 256.
  EXPECT_GIF_ERROR(map.Append(RGB(1, 2, 3)), "Color table overflow") << "a 257th entry was accepted";
  EXPECT_EQ(map.Count(), 256);

  map.Reset();
  // Reserve rounds up to a power of two (17 gives 32) and caps at 256 (300 gives 256). A smaller
  // request leaves the capacity as it is.
  map.Reserve(17);
  EXPECT_EQ(map.Capacity(), 32);
  map.Reserve(300);
  EXPECT_EQ(map.Capacity(), 256);
  map.Reserve(5);
  EXPECT_EQ(map.Capacity(), 256) << "capacity is never reduced";
}

TEST(ColorMap, ErrorsAndReports) {
  TGIFImage image;
  test::DiagnosticLog log;
  log.Attach(image);
  TGIFColorMap& map = image.GlobalMap();
  // On an empty table a read throws instead of falling back to an entry.
  EXPECT_GIF_ERROR(map.ColorAt(0), "Color table is empty");
  map.Append(RGB(10, 20, 30));
  map.Append(RGB(1, 1, 1));
  map.Append(RGB(2, 2, 2));
  // Index 5 is past the three entries. The read is logged once and answers entry 0 instead of
  // throwing.
  EXPECT_EQ(map.ColorAt(5), RGB(10, 20, 30));
  EXPECT_EQ(log.messages, std::vector<std::string>{"Invalid color index"});
  // Removing and setting at a bad index throw rather than log, so only reads are tolerant.
  EXPECT_GIF_ERROR(map.RemoveAt(3), "Invalid color index");
  EXPECT_GIF_ERROR(map.SetColorAt(-1, 0), "Invalid color index");
  // Removing entry 0 shifts the later entries down by one.
  map.RemoveAt(0);
  EXPECT_EQ(map.ColorAt(0), RGB(1, 1, 1));
}

TEST(ColorMap, FindAnswersTheLastMatchUnlessSorted) {
  TGIFImage image;
  TGIFColorMap& map = image.GlobalMap();
  for (int i = 0; i < 8; ++i)
    map.Append(i == 2 || i == 7 ? RGB(9, 9, 9) : RGB(std::uint8_t(i), 0, 0));
  // The colour sits at both 2 and 7, and the unsorted search answers the later one.
  EXPECT_EQ(map.Find(RGB(9, 9, 9)), 7);
  EXPECT_EQ(map.Find(RGB(200, 0, 0)), -1);

  // Index 2 is used more than 7: after sorting the first match is the most used one.
  std::vector<std::uint8_t> pixels(30, 2);
  // Index 7 lands at positions 0 and 7. Indices 1 to 6 appear once each, and the other 23
  // positions hold 2, so index 2 leads the count.
  pixels[0] = 7;
  for (int i = 1; i < 8; ++i)
    pixels[std::size_t(i)] = std::uint8_t(i);
  AddFrame(image, 0, 0, 30, 1, pixels);
  // After the sort the most used colour is at index 0, so both lookups find it there and
  // FindOrAppend appends nothing.
  ASSERT_TRUE(map.SortByUsage());
  EXPECT_EQ(map.Find(RGB(9, 9, 9)), 0);
  EXPECT_EQ(map.FindOrAppend(RGB(9, 9, 9)), 0);
}

TEST(ColorMap, SortByUsageKeepsATableAlreadyInOrder) {
  TGIFImage image;
  TGIFColorMap& map = image.GlobalMap();
  // A table with no entries and no frames to count reports that nothing was sorted.
  EXPECT_FALSE(map.SortByUsage()) << "no frames";
  for (int i = 0; i < 3; ++i)
    map.Append(RGB(std::uint8_t(i), 0, 0));
  // The entries exist, but with no frame there are no counts to order them by.
  EXPECT_FALSE(map.SortByUsage()) << "the global table refuses without frames";
  auto& frame = AddFrame(image, 0, 0, 3, 1, {0, 0, 1});
  // The copy shares the frame's pixel buffer, so counting can be checked for leaving that sharing
  // intact.
  TGIFSubImage copy(nullptr);
  copy.AssignContent(frame);
  // The counts are 2, 1 and 0, already in descending order. The sort succeeds and marks the table
  // sorted without dropping the unused third entry.
  EXPECT_TRUE(map.SortByUsage());
  EXPECT_TRUE(map.Sorted());
  EXPECT_EQ(map.Count(), 3) << "an unused trailing entry stays when nothing moves";
  EXPECT_TRUE(frame.SharesIndices(copy)) << "counting took the frame's own copy of shared pixels";
  // Any append clears the sorted mark.
  map.Append(RGB(50, 50, 50));
  EXPECT_FALSE(map.Sorted());

  // The last argument gives the frame a local table of that many entries.
  auto& local = AddFrame(image, 0, 0, 3, 1, {0, 0, 1}, 2);
  copy.AssignContent(local);
  EXPECT_TRUE(local.LocalMap().SortByUsage());
  EXPECT_TRUE(local.SharesIndices(copy)) << "counting took the frame's own copy of shared pixels";
}

TEST(ColorMap, SortByUsageReordersRemapsAndDropsUnused) {
  TGIFImage image;
  // The counts are index 0 once, 1 twice, 2 three times and 3 never. The new order is old 2, 1, 0,
  // and 3 is dropped. The pixels map 2 to 0 and 0 to 2, and transparent index 1 stays 1.
  auto& frame = AddFrame(image, 0, 0, 6, 1, {0, 2, 2, 2, 1, 1}, 4);
  AddControl(frame, 0, 0, 1);
  const TColor c0 = frame.LocalMap().ColorAt(0), c1 = frame.LocalMap().ColorAt(1),
               c2 = frame.LocalMap().ColorAt(2);
  ASSERT_TRUE(frame.LocalMap().SortByUsage());
  EXPECT_EQ(frame.LocalMap().Count(), 3);
  EXPECT_EQ(frame.LocalMap().ColorAt(0), c2);
  EXPECT_EQ(frame.LocalMap().ColorAt(1), c1);
  EXPECT_EQ(frame.LocalMap().ColorAt(2), c0);
  EXPECT_EQ(std::vector<std::uint8_t>(frame.Indices(), frame.Indices() + 6),
            (std::vector<std::uint8_t>{2, 0, 0, 0, 1, 1}));
  EXPECT_EQ(frame.ControlBlock()->TransparentIndex(), 1);
}

TEST(ColorMap, SortByUsageLeavesATransparentIndexBeyondTheTableAlone) {
  // The first sort drops the unused transparent entry; the index stays, past
  // the table (the written table is padded to a power of two).
  TGIFImage image;
  test::DiagnosticLog log;
  log.Attach(image);
  // The counts are index 1 three times, 0 twice, 2 once and 3 never. The table shrinks to 3
  // entries, yet transparent index 3 is left past its end.
  auto& frame = AddFrame(image, 0, 0, 6, 1, {1, 1, 1, 0, 0, 2}, 4);
  AddControl(frame, 0, 0, 3);
  ASSERT_TRUE(frame.LocalMap().SortByUsage());
  ASSERT_EQ(frame.LocalMap().Count(), 3);
  ASSERT_EQ(frame.ControlBlock()->TransparentIndex(), 3);

  // Sorting again once the use changed must not make a colour transparent.
  std::fill_n(frame.Indices(), 4, std::uint8_t(2));
  ASSERT_TRUE(frame.LocalMap().SortByUsage());
  EXPECT_EQ(std::vector<std::uint8_t>(frame.Indices(), frame.Indices() + 6),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(frame.ControlBlock()->TransparentIndex(), 3);
  EXPECT_TRUE(log.messages.empty()) << log.messages.front();
}

// Pixels beyond a frame's own table are drawn black; emptied, the table
// would give way to the global one and the pixels would take its colours.
TEST(ColorMap, SortByUsageLeavesAFrameItsOwnTableWhenNoPixelIsInIt) {
  // Every pixel is index 9, beyond each local table, so no entry gets a count. The sort must still
  // leave at least one entry so the frame keeps its own table instead of the 16-entry global one.
  for (int entries = 2; entries <= 6; ++entries) {
    SCOPED_TRACE(entries);
    TGIFImage image;
    for (int i = 0; i < 16; ++i)
      image.GlobalMap().Append(RGB(std::uint8_t(16 * i), 99, 0));
    auto& frame = AddFrame(image, 0, 0, 3, 1, {9, 9, 9}, entries);
    frame.LocalMap().SortByUsage();
    EXPECT_GT(frame.LocalMap().Count(), 0);
    EXPECT_EQ(&frame.EffectiveMap(), &frame.LocalMap());
  }
}

TEST(ColorMap, EqualCountsFollowTheQuicksortOrder) {
  // Counts 1,3,1,3: the first partition swaps 0 and 3 (old indices 3,1,2,0),
  // the second range 2..3 swaps its equal counts again: 3,1,0,2.
  TGIFImage image;
  auto& frame = AddFrame(image, 0, 0, 8, 1, {0, 1, 1, 1, 2, 3, 3, 3}, 4);
  ASSERT_TRUE(frame.LocalMap().SortByUsage());
  // The final order is old 3,1,0,2, so the pixels map 0 to 2, 1 to 1, 2 to 3 and 3 to 0.
  EXPECT_EQ(std::vector<std::uint8_t>(frame.Indices(), frame.Indices() + 8),
            (std::vector<std::uint8_t>{2, 1, 1, 1, 3, 0, 0, 0}));
}

} // namespace
} // namespace avuz
