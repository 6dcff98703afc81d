/*
 * Checks that ComposedFrameCursor::Compose gives the same picture as ComposedFrame, which composes
 * from the first frame, whatever order frames are visited in. The first test uses many random
 * animations, some with empty placements and cleared colour tables. The second test shows that the
 * cursor keeps its composed state across changes to the document until Reset is called.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "gif/gif_image.h"
#include "gif/played_timeline.h"
#include "optimize/composed_frame_cursor.h"
#include "optimize/frame_export.h"
#include "support/giflib_reference.h"

namespace avuz {
namespace {

// Every disposal, transparency and placement, frames without a picture and
// without any colour table, visited forward, backward, again and by jumps.
TEST(ComposedFrameCursor, EveryVisitShowsWhatComposingFromTheFirstFrameShows) {
  // The fixed seed makes each reported animation and visit number repeat on every run.
  std::mt19937 random(2311);
  auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int i = 0; i < 200; ++i) {
    test::ReferenceGif gif = test::RandomAnimation(random);
    // Copies of random earlier frames pad the animation to at least six frames.
    while (gif.frames.size() < 6)
      gif.frames.push_back(gif.frames[std::size_t(uniform(0, int(gif.frames.size()) - 1))]);
    auto image = test::BuildDocument(gif);
    if (i % 4 == 1)
      image->Frames()[uniform(0, image->Frames().Count() - 1)].SetPlacement(0, 0, 0, 0);
    // Every ninth animation loses its global table, and each of its local tables is cleared with a
    // chance of one half.
    if (i % 9 == 2) {
      image->GlobalMap().Reset();
      for (const auto& frame : image->Frames())
        if (uniform(0, 1) == 0)
          frame->LocalMap().Reset();
    }
    ComposedFrameCursor cursor;
    const int count = image->Frames().Count();
    for (int visit = 0; visit < 3 * count; ++visit) {
      // The first visits step forward once through every frame. Later visits jump to any frame
      // from −1 to count, which includes one step beyond each end.
      const int frame = visit < count ? visit : uniform(-1, count);
      EXPECT_TRUE(SamePicture(cursor.Compose(*image, frame), ComposedFrame(*image, frame)))
          << "animation " << i << ", visit " << visit << ", frame " << frame;
    }
  }
}

TEST(ComposedFrameCursor, ComposesTheDocumentAsItWasUntilReset) {
  std::mt19937 random(77);
  test::ReferenceGif gif = test::RandomAnimation(random);
  gif.frames.resize(1);
  gif.frames[0].delay = 10;
  gif.frames[0].disposal = 1;
  gif.frames.push_back(gif.frames[0]);
  gif.frames.push_back(gif.frames[0]);
  auto image = test::BuildDocument(gif);
  ComposedFrameCursor cursor;
  // This compose leaves the cursor holding the picture after frame 1.
  const Bitmap before = cursor.Compose(*image, 1);
  image->Frames()[1].SetPlacement(0, 0, 0, 0);
  image->Frames()[2].SetPlacement(0, 0, 0, 0);
  ASSERT_FALSE(SamePicture(ComposedFrame(*image, 2), before));
  // The cursor still builds on its held picture, and the emptied frame 2 adds nothing to it, so
  // the old result comes back.
  EXPECT_TRUE(SamePicture(cursor.Compose(*image, 2), before));
  cursor.Reset();
  // After Reset, the cursor composes the changed document again and agrees with the reference.
  EXPECT_TRUE(SamePicture(cursor.Compose(*image, 2), ComposedFrame(*image, 2)));
}

} // namespace
} // namespace avuz
