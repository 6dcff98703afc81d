/*
 * Tests choosing one transparent colour for a whole animation with PickGlobalTransparentColor, and
 * for a single frame with PickFrameTransparentColor. Each check reads back a frame's transparent
 * index and played disposal. Frames covering the screen become transparent and clear to the
 * background, while frames that build on earlier pictures keep their disposal. A colour missing
 * from a table is appended unless the table already has 256 entries. Screen builds a 4 x 2
 * document with a three-colour global table, and FullFrame adds a frame filled with one index.
 */
#include <gtest/gtest.h>

#include "gif/frame_playback.h"
#include "gif/gif_graphic_control.h"
#include "gif/transparent_color_pick.h"
#include "support/animation_recipe.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using test::AddControl;
using test::AddFrame;

// A screen of 4 x 2 with a global table of red, green, blue.
std::unique_ptr<TGIFImage> Screen() {
  auto image = std::make_unique<TGIFImage>();
  image->SetWidth(4);
  image->SetHeight(2);
  for (TColor color : {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)})
    image->GlobalMap().Append(color);
  return image;
}

// The frame gets a control block with delay 10, the given disposal, and no transparent index.
TGIFSubImage& FullFrame(TGIFImage& image, std::uint8_t fill, int disposal = dcKeep) {
  TGIFSubImage& frame = AddFrame(image, 0, 0, 4, 2, std::vector<std::uint8_t>(8, fill));
  AddControl(frame, 10, disposal);
  return frame;
}

TEST(GlobalTransparentPick, FullScreenFramesBecomeTransparentAndClearToTheBackground) {
  auto image = Screen();
  FullFrame(*image, 0);
  FullFrame(*image, 1);
  FullFrame(*image, 2);
  AddFrame(*image, 0, 0, 4, 2, std::vector<std::uint8_t>(8, 1));  // no control block: skipped

  // Green is entry 1 of the global table.
  const auto full = PickGlobalTransparentColor(*image, RGB(0, 255, 0), {false, true});

  // The returned list names frames whose table could not take the colour. It is empty here because
  // the global table already holds green.
  EXPECT_TRUE(full.empty());
  EXPECT_EQ(image->BackgroundColor(), RGB(0, 255, 0));
  // Frame 0 is filled with red, yet it gets index 1, green's place in the global table, and now
  // clears to the background.
  EXPECT_EQ(TransparentIndexOf(image->Frames()[0]), 1);
  EXPECT_EQ(PlayedDisposal(image->Frames()[0]), dcBackground);
  // The row with a colour of its own keeps its frame as it was.
  EXPECT_EQ(TransparentIndexOf(image->Frames()[1]), -1);
  EXPECT_EQ(PlayedDisposal(image->Frames()[1]), dcKeep);
  // Frame 2, filled with blue, is treated like frame 0.
  EXPECT_EQ(TransparentIndexOf(image->Frames()[2]), 1);
  EXPECT_EQ(PlayedDisposal(image->Frames()[2]), dcBackground);
  EXPECT_EQ(image->Frames()[3].ControlBlock(), nullptr);
}

TEST(GlobalTransparentPick, FramesBuildingOnThePictureBeforeKeepTheirDisposal) {
  // Frame 1 updates a corner only; frame 2 covers the screen but lets frame
  // 1's picture show through its transparent pixels; frame 3 replaces all.
  auto image = Screen();
  FullFrame(*image, 0, dcKeep);
  AddControl(AddFrame(*image, 1, 0, 2, 1, {2, 2}), 10, dcNone);
  TGIFSubImage& seeThrough = AddFrame(*image, 0, 0, 4, 2, {0, 0, 2, 2, 0, 0, 0, 0});
  AddControl(seeThrough, 10, dcKeep, 2);
  FullFrame(*image, 0, dcKeep);
  FullFrame(*image, 1, dcNone);

  // Red is entry 0 of the global table, so every frame's transparent index is expected to be 0.
  PickGlobalTransparentColor(*image, RGB(255, 0, 0), {});

  // Frames 0 to 2 keep the disposal given above. The full frames 3 and 4 are switched to clear to
  // the background.
  const TDisposalCode expected[] = {dcKeep, dcNone, dcKeep, dcBackground, dcBackground};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(PlayedDisposal(image->Frames()[i]), expected[i]) << "frame " << i;
    EXPECT_EQ(TransparentIndexOf(image->Frames()[i]), 0) << "frame " << i;
  }
}

TEST(GlobalTransparentPick, AColourMissingFromATableIsAddedUnlessTheTableIsFull) {
  auto image = Screen();
  // A local table of 2 colours, and one of 256 without the colour picked.
  AddControl(AddFrame(*image, 0, 0, 4, 2, std::vector<std::uint8_t>(8, 0), 2), 10, dcKeep);
  TGIFSubImage& crowded = AddFrame(*image, 0, 0, 4, 2, std::vector<std::uint8_t>(8, 0), 0);
  for (int i = 0; i < 256; ++i)
    crowded.LocalMap().Append(RGB(std::uint8_t(i), 1, 1));
  AddControl(crowded, 10, dcKeep);
  const TColor picked = RGB(9, 9, 9);

  const auto full = PickGlobalTransparentColor(*image, picked, {});

  // Only frame 1, whose table is full, is reported.
  EXPECT_EQ(full, std::vector<int>{1});
  TGIFSubImage& first = image->Frames()[0];
  // The picked colour is appended as entry 2 of the two-entry table, and that becomes the
  // transparent index.
  ASSERT_EQ(first.LocalMap().Count(), 3);
  EXPECT_EQ(TransparentIndexOf(first), 2);
  EXPECT_EQ(first.ControlBlock()->TransparentColor(), picked);
  EXPECT_EQ(TransparentIndexOf(crowded), -1);
  EXPECT_EQ(crowded.LocalMap().Count(), 256);
  // The document's background takes the picked colour even though one frame could not.
  EXPECT_EQ(image->BackgroundColor(), picked);
}

TEST(FrameTransparentPick, StoresTheIndexAndGivesTheFrameAControlBlock) {
  auto image = Screen();
  TGIFSubImage& frame = AddFrame(*image, 0, 0, 4, 2, std::vector<std::uint8_t>(8, 2));
  // Index 2 is blue in the global table. The frame had no control block, so one is created, and
  // the table keeps its three entries.
  ASSERT_TRUE(PickFrameTransparentColor(frame, 2, RGB(0, 0, 255)));
  ASSERT_NE(frame.ControlBlock(), nullptr);
  EXPECT_EQ(TransparentIndexOf(frame), 2);
  EXPECT_EQ(PlayedDisposal(frame), dcBackground);
  EXPECT_EQ(image->GlobalMap().Count(), 3);
}

TEST(FrameTransparentPick, AColourOutsideTheTableIsAddedOrRefusedWhenTheTableIsFull) {
  auto image = Screen();
  TGIFSubImage& frame = AddFrame(*image, 0, 0, 4, 2, std::vector<std::uint8_t>(8, 0));
  // An index of -1 asks for the colour to be found or added. (1, 2, 3) is new, so it gets index 3,
  // one past the existing entries.
  ASSERT_TRUE(PickFrameTransparentColor(frame, -1, RGB(1, 2, 3)));
  EXPECT_EQ(TransparentIndexOf(frame), 3);
  EXPECT_EQ(frame.ControlBlock()->TransparentColor(), RGB(1, 2, 3));

  TGIFSubImage& crowded = AddFrame(*image, 0, 0, 4, 2, std::vector<std::uint8_t>(8, 0), 0);
  for (int i = 0; i < 256; ++i)
    crowded.LocalMap().Append(RGB(std::uint8_t(i), 0, 0));
  // A full table refuses the colour and leaves the frame without a control block and its table
  // unchanged.
  EXPECT_FALSE(PickFrameTransparentColor(crowded, -1, RGB(1, 2, 3)));
  EXPECT_EQ(crowded.ControlBlock(), nullptr);
  EXPECT_EQ(crowded.LocalMap().Count(), 256);
}

} // namespace
} // namespace avuz
