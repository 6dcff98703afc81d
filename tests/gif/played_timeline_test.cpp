#include <gtest/gtest.h>

#include "gif/animation_edits.h"
#include "gif/gif_graphic_control.h"
#include "gif/played_timeline.h"
#include "support/animation_recipe.h"

namespace avuz {
namespace {

using test::MakeAnimation;
using test::Recipe;

std::unique_ptr<TGIFImage> CopyOf(const TGIFImage& image) {
  auto copy = std::make_unique<TGIFImage>();
  copy->Assign(&image);
  return copy;
}

TEST(PlaysTheSame, TellsChangedPicturesTimesAndSeeThroughPixels) {
  const auto original = MakeAnimation(Recipe().Frames(3).Width(5).Height(4));
  {
    auto copy = CopyOf(*original);
    EXPECT_TRUE(PlaysTheSame(*original, *copy));
  }
  {
    auto copy = CopyOf(*original);
    copy->Frames()[1].Indices()[7] = 0;
    // The copy took the rendering the comparison above left.
    copy->Frames()[1].DropBitmap();
    EXPECT_FALSE(PlaysTheSame(*original, *copy)) << "a pixel";
  }
  {
    auto copy = CopyOf(*original);
    SetFrameDelay(copy->Frames()[2], 30);
    EXPECT_FALSE(PlaysTheSame(*original, *copy)) << "a delay";
  }
  {
    // The first frame turns transparent where it showed its own colour:
    // over black or over white the page now shows through.
    auto copy = CopyOf(*original);
    copy->Frames()[0].ControlBlock()->SetTransparentIndex(0);
    copy->Frames()[0].ControlBlock()->SetTransparent(true);
    EXPECT_FALSE(PlaysTheSame(*original, *copy)) << "see-through pixels";
  }
}

TEST(PlaysTheSame, AFrameThatChangesNothingOnlyLengthensThePictureBefore) {
  // Frames 1 and 2 repeat frame 1's picture: one picture of 20 + 10.
  auto repeated = MakeAnimation(Recipe().Frames(3).Width(2).Height(2).Delays({10, 20, 10}));
  std::fill_n(repeated->Frames()[2].Indices(), 4, std::uint8_t(1));
  auto merged = MakeAnimation(Recipe().Frames(2).Width(2).Height(2).Delays({10, 30}));
  EXPECT_TRUE(PlaysTheSame(*repeated, *merged));
  EXPECT_EQ(PlayedTimeline(*repeated).size(), 2u);

  // One picture shows however long its frame says.
  auto still = MakeAnimation(Recipe().Frames(1).Delays({10}));
  auto longer = MakeAnimation(Recipe().Frames(1).Delays({500}));
  EXPECT_TRUE(PlaysTheSame(*still, *longer));

  std::atomic<bool> stop{true};
  EXPECT_FALSE(PlaysTheSame(*repeated, *merged, &stop)) << "a stopped comparison proves nothing";
}

} // namespace
} // namespace avuz
