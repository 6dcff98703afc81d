// The row compositor and the painter against the per-pixel reference: the
// same pictures and times for every disposal, transparency, placement and
// table oddity.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "common/stream.h"
#include "gif/animation_frames.h"
#include "gif/frame_playback.h"
#include "gif/gif_graphic_control.h"
#include "support/gif_fixtures.h"
#include "support/giflib_reference.h"
#include "support/reference_compositor.h"

namespace avuz {
namespace {

// Returns an empty string when the two lists match, otherwise a description of the first
// difference found. Delay is checked before size, and pixels are compared as whole 4-byte values
// in row order.
std::string Difference(const std::vector<TComposedFrame>& expected, const std::vector<TComposedFrame>& actual) {
  if (expected.size() != actual.size())
    return std::to_string(expected.size()) + " frames expected, " + std::to_string(actual.size()) + " composited";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Bitmap& a = expected[i].Picture;
    const Bitmap& b = actual[i].Picture;
    if (expected[i].DelayMilliseconds != actual[i].DelayMilliseconds)
      return "frame " + std::to_string(i) + ": another delay";
    if (a.Width() != b.Width() || a.Height() != b.Height())
      return "frame " + std::to_string(i) + ": another size";
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (std::memcmp(a.ScanLine(y) + 4 * x, b.ScanLine(y) + 4 * x, 4) != 0)
          return "frame " + std::to_string(i) + ": pixel " + std::to_string(x) + "," + std::to_string(y);
  }
  return "";
}

void ExpectSameAsReference(TGIFImage& image, const std::string& what) {
  // Each document is checked twice, on a transparent canvas and on an opaque colour, against both
  // the row compositor and the painter.
  for (const std::optional<TColor> background : {std::optional<TColor>(), std::optional<TColor>(RGB(10, 200, 30))}) {
    const auto expected = test::ReferenceComposition(image, background);
    const char* const over = background ? " over a colour" : " transparent";
    EXPECT_EQ(Difference(expected, ComposeAnimationFrames(image, background)), "") << what << over;
    EXPECT_EQ(Difference(expected, ComposeThroughPainter(image, background)), "") << what << over << ", painter";
  }
}

// What files do beyond what our writer makes: a first frame beyond the
// screen, undefined disposals, pixels beyond the table, no table at all,
// several control blocks, frames without a picture.
void Roughen(TGIFImage& image, std::mt19937& random) {
  // Both bounds are inclusive.
  auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // In one case of three the screen shrinks, possibly to zero, so frames may lie past it.
  if (uniform(0, 2) == 0) {
    image.Header().SetScreenWidth(std::uint16_t(uniform(0, image.Header().ScreenWidth())));
    image.Header().SetScreenHeight(std::uint16_t(uniform(0, image.Header().ScreenHeight())));
  }
  if (uniform(0, 4) == 0)
    image.GlobalMap().Reset();
  for (const auto& frame : image.Frames()) {
    if (uniform(0, 4) == 0)
      frame->LocalMap().Reset();
    // Only frames with pixels are damaged. One to five random positions get any byte, which can
    // lie past the table.
    if (uniform(0, 3) == 0 && frame->Indices())
      for (int i = uniform(1, 5); i > 0; --i)
        frame->Indices()[std::size_t(uniform(0, int(frame->IndicesSize()) - 1))] = std::uint8_t(uniform(0, 255));
    // The transparent index is either a random byte or -1 for none. A frame that already has a
    // control block gets a second one.
    if (uniform(0, 3) == 0)
      test::AddControl(*frame, uniform(0, 300), uniform(0, 7), uniform(0, 1) ? uniform(0, 255) : -1);
    // A zero-size placement leaves a frame without a picture.
    if (uniform(0, 12) == 0)
      frame->SetPlacement(frame->Left(), frame->Top(), 0, 0);
  }
}

TEST(CompositingDifferential, RandomAnimationsCompositeAsTheReference) {
  std::mt19937 random(1807);
  for (int i = 0; i < 300; ++i) {
    auto image = test::BuildDocument(test::RandomAnimation(random));
    // Every third animation is left as built, so well-formed documents stay covered alongside the
    // damaged ones.
    if (i % 3 != 0)
      Roughen(*image, random);
    ExpectSameAsReference(*image, "animation " + std::to_string(i));
  }
}

// Returns the number of files checked, so the callers' EXPECT_GT fails on an empty folder.
int ExpectFolderSameAsReference(const std::string& folder) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    auto image = test::Load(ReadWholeFile(entry.path().string()));
    ExpectSameAsReference(*image, entry.path().filename().string());
    ++files;
  }
  return files;
}

TEST(CompositingDifferential, TheCorpusCompositesAsTheReference) {
  // The test corpus folder is named by AVUZ_GIF_CORPUS.
  EXPECT_GT(ExpectFolderSameAsReference(AVUZ_GIF_CORPUS), 0);
}

// Real animations (bench/make_optimize_corpus.sh) take minutes: only when
// AVUZ_ANIMATION_CORPUS names their folder.
TEST(CompositingDifferential, RealAnimationsCompositeAsTheReference) {
  const char* folder = std::getenv("AVUZ_ANIMATION_CORPUS");
  if (!folder)
    GTEST_SKIP() << "AVUZ_ANIMATION_CORPUS is not set";
  EXPECT_GT(ExpectFolderSameAsReference(folder), 0);
}

TEST(CompositingDifferential, StoppingEndsThePassAtOnce) {
  std::mt19937 random(4);
  auto image = test::BuildDocument(test::RandomAnimation(random));
  int calls = 0;
  // The callback returns whether to continue. Here it answers false on its first call, so exactly
  // one frame may be delivered.
  PlayAnimationFrames(*image, RGB(0, 0, 0), [&](int, const Bitmap&, int) { return ++calls < 1; });
  EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace avuz
