#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "optimize/optimize_for_size.h"
#include "common/stream.h"
#include "support/gif_fixtures.h"
#include "support/optimize_animations.h"

namespace avuz {
namespace {

std::size_t EncodedSize(TGIFImage& image) { return test::Save(image).size(); }

// Noise, then a plain pattern, in turn: where the pattern happens to repeat
// the noise, the pixel merge punches transparent holes into it and the
// pattern no longer compresses.
std::unique_ptr<TGIFImage> PatternAfterNoise() {
  const auto palette = test::Palette(8);
  std::vector<test::FramePlan> frames;
  for (int i = 0; i < 6; ++i) {
    if (i % 2 == 0) {
      const std::uint32_t seed = 2654435761u * std::uint32_t(i + 1);
      frames.push_back({{0, 0, 64, 64},
                        [seed](int x, int y) { return 1 + int(((std::uint32_t(x * 64 + y) + seed) * 2246822519u) >> 30); },
                        10, 1});
    } else {
      frames.push_back({{0, 0, 64, 64}, [](int x, int y) { return 1 + (x + y) % 4; }, 10, 1});
    }
  }
  return test::BuildAnimation(64, 64, palette, true, frames);
}

TEST(OptimizeForSize, NeverGrowsTheFileAndKeepsThePlayback) {
  auto animations = test::OptimizerAnimations();
  animations.push_back({"pattern_after_noise", PatternAfterNoise});
  for (const auto& animation : animations) {
    SCOPED_TRACE(animation.name);
    auto image = animation.build();
    const std::size_t before = EncodedSize(*image);
    const auto played = test::PlayedTimeline(*image);
    const TSizeOptimizeResult result = OptimizeForSize(*image);
    const std::size_t after = EncodedSize(*image);
    EXPECT_LE(after, before);
    if (result.Options == 0 && !result.Merged) {
      EXPECT_EQ(after, before);
    }
    auto reread = test::Load(test::Save(*image));
    EXPECT_TRUE(test::SamePlayback(played, test::PlayedTimeline(*reread), image->Frames().Count() > 1));
    EXPECT_TRUE(test::SamePlayback(test::PlayedTimelineOfPasses(*animation.build(), 3),
                                   test::PlayedTimelineOfPasses(*reread, 3), image->Frames().Count() > 1));
  }
}

// The file the optimizer writes itself, with the encoder's own choices:
// never larger than the file given nor than its frames saved the standard
// way, and every loop pass plays as before.
TEST(OptimizeFileForSize, NeverGrowsTheFileAndKeepsThePlayback) {
  auto animations = test::OptimizerAnimations();
  animations.push_back({"pattern_after_noise", PatternAfterNoise});
  int smallerThanStandard = 0;
  for (const auto& animation : animations) {
    SCOPED_TRACE(animation.name);
    auto image = animation.build();
    const std::vector<std::uint8_t> input = test::Save(*image);
    const TOptimizedFile file = OptimizeFileForSize(input);
    EXPECT_LE(file.Bytes.size(), input.size());
    const bool timing = image->Frames().Count() > 1;
    auto written = test::Load(file.Bytes);
    EXPECT_TRUE(test::SamePlayback(test::PlayedTimelineOfPasses(*test::Load(input), 3),
                                   test::PlayedTimelineOfPasses(*written, 3), timing));
    if (!file.InputKept) {
      const std::size_t standard = test::Save(*written).size();
      EXPECT_LE(file.Bytes.size(), standard);
      smallerThanStandard += file.Bytes.size() < standard;
    }
  }
  EXPECT_GT(smallerThanStandard, 0);
}

TEST(OptimizeForSize, LeavesThePixelMergeOutWhereItGrowsTheFile) {
  auto image = PatternAfterNoise();
  const TSizeOptimizeResult result = OptimizeForSize(*image);
  EXPECT_EQ(result.Options, AllOptimizeOptions & ~osMergePixels);
}

} // namespace
} // namespace avuz
