// The written movie played back by a reader of its own: every movie frame
// shows the animation's frame as the preview composes it, fading in from
// half transparency over white, for as many movie frames as its delay
// takes at the movie's rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gif/animation_frames.h"
#include "gif/gif_image.h"
#include "support/animation_recipe.h"
#include "support/gif_fixtures.h"
#include "support/swf_player.h"
#include "support/temp_folder.h"
#include "swf/flash_export.h"

namespace avuz {
namespace {

using test::AddControl;
using test::AddFrame;

class FlashPlayback : public test::TempFolderTest {
protected:
  // Plays the exported movie and checks every frame against the
  // composition; the movie frames each picture took.
  std::vector<int> ExpectPlaysAsComposed(TGIFImage& image, int expectedRate) {
    const std::string path = Path("played.swf");
    ExportFlashMovie(image, path);
    const test::SwfFile swf = test::ReadSwfFile(path);
    EXPECT_EQ(swf.frameRate, expectedRate);
    const std::vector<test::SwfPlayedFrame> played = test::PlaySwf(swf);
    EXPECT_EQ(int(played.size()), swf.frameCount);

    const std::vector<TComposedFrame> composed = ComposeAnimationFrames(image, kFlashBackground);
    const int msPerFrame = 1000 / expectedRate;
    std::vector<int> framesPerPicture;
    std::size_t at = 0;
    int picture = 0;
    for (int frame = 0; frame < image.Frames().Count(); ++frame) {
      if (image.Frames()[frame].IsEmpty())
        continue;
      const Bitmap& expected = composed.at(std::size_t(picture++)).Picture;
      const int delay = FlashFrameDelay(image.Frames()[frame]) * 10;
      const int steps = std::max(std::max(delay, msPerFrame) / msPerFrame, 1);
      framesPerPicture.push_back(steps + 1);
      for (int i = steps; i >= 0; --i, ++at) {
        if (at >= played.size()) {
          ADD_FAILURE() << "the movie ends before frame " << frame;
          return framesPerPicture;
        }
        const int alphaAdd = -int(std::nearbyint(double(i) / steps * 128.0));
        const test::SwfPlayedFrame& shown = played[at];
        EXPECT_EQ(shown.width, image.Width());
        EXPECT_EQ(shown.height, image.Height());
        int wrong = 0;
        for (int y = 0; y < image.Height(); ++y)
          for (int x = 0; x < image.Width(); ++x) {
            const TColor color = expected.Pixel(x, y);
            const std::uint32_t rgb = std::uint32_t(GetRValue(color)) << 16 | GetGValue(color) << 8 | GetBValue(color);
            wrong += shown.At(x, y) != test::BlendOver(rgb, alphaAdd, 0xFFFFFF);
          }
        EXPECT_EQ(wrong, 0) << "animation frame " << frame << ", fade step " << steps - i;
      }
    }
    EXPECT_EQ(at, played.size());
    return framesPerPicture;
  }
};

TEST_F(FlashPlayback, DisposalsTransparencyAndLocalTablesOfAnOddSize) {
  // 5 x 3 pixels: a background of a local table, a transparent sprite that
  // is restored to what was before, one restored to the background, and a
  // last frame of a table of its own at an offset.
  TGIFImage image;
  image.SetWidth(5);
  image.SetHeight(3);
  image.GlobalMap().Append(RGB(200, 10, 10));
  image.GlobalMap().Append(RGB(10, 200, 10));
  image.GlobalMap().Append(RGB(10, 10, 200));
  AddControl(AddFrame(image, 0, 0, 5, 3, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}, 4), 10, dcKeep);
  AddControl(AddFrame(image, 1, 1, 3, 2, {0, 1, 0, 2, 0, 1}), 3, dcPrevious, 0);
  AddControl(AddFrame(image, 2, 0, 2, 2, {1, 1, 2, 0}), 0, dcBackground, 0);
  AddControl(AddFrame(image, 3, 1, 2, 2, {0, 1, 1, 0}, 2), 25, dcNone);
  EXPECT_EQ(ExpectPlaysAsComposed(image, 100), (std::vector<int>{11, 4, 5, 26}));
}

TEST_F(FlashPlayback, TransparentScreenShowsWhite) {
  auto image = test::MakeAnimation(test::Recipe().Frames(2).Width(3).Height(2).Transparent({0, 1}).Delays({7, 7}));
  EXPECT_EQ(ExpectPlaysAsComposed(*image, 14), (std::vector<int>{2, 2}));
}

TEST_F(FlashPlayback, OneFrame) {
  auto image = test::MakeAnimation(test::Recipe().Frames(1).Width(7).Height(1).Delays({50}));
  EXPECT_EQ(ExpectPlaysAsComposed(*image, 2), (std::vector<int>{2}));
}

TEST_F(FlashPlayback, EmptyFrameInTheMiddleIsPassedOver) {
  auto image = test::MakeAnimation(test::Recipe().Frames(2).Delays({20, 20}));
  AddControl(AddFrame(*image, 0, 0, 0, 0, {}), 10, dcKeep);
  image->Frames().Move(2, 1);
  EXPECT_EQ(ExpectPlaysAsComposed(*image, 10), (std::vector<int>{3, 3}));
}

} // namespace
} // namespace avuz
