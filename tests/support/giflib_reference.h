#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "gif/gif_image.h"

namespace avuz::test {

// What an independent GIF library sees of a file: enough to check that our
// reader and writer agree with it.
struct ReferenceFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<std::uint8_t> localMap;  // red, green, blue per entry
  std::vector<std::uint8_t> pixels;    // row order
  int delay = -1;                      // -1: no graphic control block
  int disposal = 0;
  int transparentIndex = -1;
  bool operator==(const ReferenceFrame&) const = default;
};

struct ReferenceGif {
  int width = 0, height = 0, background = 0;
  std::vector<std::uint8_t> globalMap;
  int loopCount = -1;  // -1: no looping block
  std::vector<ReferenceFrame> frames;
  bool operator==(const ReferenceGif&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ReferenceGif& gif);

// giflib's encoder and decoder, in memory.
std::vector<std::uint8_t> EncodeWithGiflib(const ReferenceGif& gif);
ReferenceGif DecodeWithGiflib(const std::vector<std::uint8_t>& bytes);

// The same view of one of our documents.
ReferenceGif Describe(const TGIFImage& image);

// A random animation: tables of random sizes, frames with random placement,
// pixels (noise or flat runs), interlacing, delays, disposal, transparency.
ReferenceGif RandomAnimation(std::mt19937& random);
// Builds our document from the description.
std::unique_ptr<TGIFImage> BuildDocument(const ReferenceGif& gif);

} // namespace avuz::test
