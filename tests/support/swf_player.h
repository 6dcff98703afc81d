#pragma once

#include <cstdint>
#include <vector>

#include "support/swf_reader.h"

namespace avuz::test {

// What a Flash player shows of a movie made of lossless bitmaps, shapes
// filled with them, placements with an alpha transform and removals: the
// picture of every frame, over the white a movie without a background
// colour gets. Read from the file's bytes alone, without the writer's code.
struct SwfPlayedFrame {
  int width = 0;
  int height = 0;
  // 0xRRGGBB, row by row.
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

std::vector<SwfPlayedFrame> PlaySwf(const SwfFile& swf);

// The colour a player mixes from a bitmap colour of alpha 255 shown with
// that alpha add over a background.
std::uint32_t BlendOver(std::uint32_t color, int alphaAdd, std::uint32_t background);

} // namespace avuz::test
