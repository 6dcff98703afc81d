#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "gif/animation_frames.h"
#include "gif/gif_image.h"
#include "gif/played_timeline.h"

namespace avuz::fuzz {

// Playing a huge canvas on every input would slow the search to a crawl.
inline constexpr std::uint64_t kComposedPixelLimit = std::uint64_t(1) << 20;

// Aborts where the two animations compose other frames; larger ones than
// the limit are passed over.
inline void AbortUnlessPlayingTheSame(TGIFImage& image, TGIFImage& other) {
  const std::uint64_t pixels = std::uint64_t(image.Width()) * std::uint64_t(image.Height());
  if (pixels * std::uint64_t(image.Frames().Count()) > kComposedPixelLimit)
    return;
  if (!SameComposedFrames(ComposeAnimationFrames(image, std::nullopt), ComposeAnimationFrames(other, std::nullopt)))
    std::abort();
}

} // namespace avuz::fuzz
