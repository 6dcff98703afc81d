// The painter's composited frames against frames composited independently:
// giflib decodes the file and a few lines below composite it as browsers do.
#include <gtest/gtest.h>

#include "gif/animation_frames.h"
#include "support/gif_fixtures.h"
#include "support/giflib_reference.h"

namespace avuz {
namespace {

// RGBA, 0 alpha where nothing shows.
using Picture = std::vector<std::uint32_t>;

// Composites the decoded frames onto one RGBA canvas that starts transparent. Transparent pixels
// leave what is below. Each picture is pushed before its disposal runs, so disposal only affects
// the next frame.
std::vector<Picture> Coalesce(const test::ReferenceGif& gif) {
  Picture canvas(std::size_t(gif.width) * gif.height, 0);
  std::vector<Picture> result;
  for (const test::ReferenceFrame& frame : gif.frames) {
    // The canvas is kept from before the frame is drawn so that disposal 3 can bring it back.
    const Picture before = canvas;
    // A frame with its own table uses it, otherwise it uses the global one.
    const auto& map = frame.localMap.empty() ? gif.globalMap : frame.localMap;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const int index = frame.pixels[std::size_t(y) * frame.width + x];
        if (index == frame.transparentIndex)
          continue;
        const std::size_t at = std::size_t(frame.top + y) * gif.width + frame.left + x;
        // The pixel is packed with red in the lowest byte and alpha 0xFF on top, the same layout
        // FromComposed produces.
        canvas[at] = 0xFF000000u | std::uint32_t(map[index * 3u]) | std::uint32_t(map[index * 3u + 1]) << 8 |
                     std::uint32_t(map[index * 3u + 2]) << 16;
      }
    }
    result.push_back(canvas);
    // Disposal 2 clears the frame's rectangle to transparent, and disposal 3 restores the canvas.
    // Any other value leaves the canvas for the next frame.
    if (frame.disposal == 2) {
      for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
          canvas[std::size_t(frame.top + y) * gif.width + frame.left + x] = 0;
    } else if (frame.disposal == 3) {
      canvas = before;
    }
  }
  return result;
}

// The composed bitmap stores bytes as blue, green, red, alpha. Zero alpha becomes 0 whatever the
// colour, and any other alpha becomes fully opaque, matching what Coalesce writes.
Picture FromComposed(const Bitmap& bitmap) {
  Picture picture;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const std::uint8_t* pixel = bitmap.ScanLine(y) + x * 4;
      picture.push_back(pixel[3] == 0 ? 0
                                      : 0xFF000000u | pixel[2] | std::uint32_t(pixel[1]) << 8 |
                                            std::uint32_t(pixel[0]) << 16);
    }
  }
  return picture;
}

TEST(CompositingCrossCheck, PainterFramesEqualAnIndependentCoalesce) {
  // A fixed seed makes the 200 random animations the same on every run.
  std::mt19937 random(99);
  for (int i = 0; i < 200; ++i) {
    test::ReferenceGif gif = test::RandomAnimation(random);
    // Give every frame a control block so every disposal transition shows up.
    for (auto& frame : gif.frames)
      if (frame.delay < 0)
        frame.delay = 3;
    // The expected frames come from giflib's decoding of the same bytes the painter loads, so both
    // sides see one file.
    const auto bytes = test::EncodeWithGiflib(gif);
    const std::vector<Picture> expected = Coalesce(test::DecodeWithGiflib(bytes));
    auto document = test::Load(bytes);
    // With no background colour, the painter's canvas starts transparent, as Coalesce's does.
    const auto composed = ComposeAnimationFrames(*document, std::nullopt);
    ASSERT_EQ(composed.size(), expected.size()) << "animation " << i;
    for (std::size_t f = 0; f < composed.size(); ++f)
      EXPECT_EQ(FromComposed(composed[f].Picture), expected[f]) << "animation " << i << " frame " << f << "\n" << gif;
  }
}

} // namespace
} // namespace avuz
