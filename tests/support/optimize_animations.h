#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "common/color_value.h"
#include "gif/gif_image.h"
#include "raster/bitmap.h"
#include "raster/canvas.h"
#include "support/played_timeline.h"

namespace avuz::test {

// Equal pictures in the same order; with timing, also equal times. Names
// the first difference.
::testing::AssertionResult SamePlayback(const std::vector<ShownPicture>& expected,
                                        const std::vector<ShownPicture>& actual, bool timing);

// One frame of a generated animation. Pixels are indices into the
// animation's palette; the frame stores them through the global table or
// through a local table holding the palette in its own order.
struct FramePlan {
  Rect place;
  std::function<int(int x, int y)> paint;  // screen coordinates
  int delay = -1;                          // -1: no control block
  int disposal = 0;
  int transparent = -1;                    // palette index shown transparent
  bool local = false;
  unsigned tableOrder = 0;                 // 0: the palette's order, else a shuffle seed
};

// A palette of distinct colours.
std::vector<TColor> Palette(int count, unsigned seed = 1);

std::unique_ptr<TGIFImage> BuildAnimation(int width, int height, const std::vector<TColor>& palette,
                                          bool globalTable, const std::vector<FramePlan>& frames);

struct NamedAnimation {
  std::string name;
  std::function<std::unique_ptr<TGIFImage>()> build;
};
inline void PrintTo(const NamedAnimation& animation, std::ostream* out) { *out << animation.name; }

// Animations that between them give every optimizer step work to do:
// moving sprites over backgrounds, repeated frames, frames restored to the
// background or to the previous picture, shared and local tables, full
// tables, invisible blocks, odd disposal codes, random documents.
std::vector<NamedAnimation> OptimizerAnimations();

} // namespace avuz::test
