#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "gif/gif_image.h"
#include "gif/gif_types.h"

namespace avuz::test {

// Built by chained setters: Recipe().Frames(2).Repeat(4).
struct AnimationRecipe {
  AnimationRecipe& Frames(int count) { return Set(frames, count); }
  AnimationRecipe& Width(int value) { return Set(width, value); }
  AnimationRecipe& Height(int value) { return Set(height, value); }
  AnimationRecipe& Delays(std::vector<int> values) { return Set(delays, std::move(values)); }
  AnimationRecipe& Repeat(std::optional<int> count) { return Set(repeatCount, count); }
  AnimationRecipe& Transparent(std::vector<int> indices) { return Set(transparentFrames, std::move(indices)); }
  AnimationRecipe& Disposal(int code) { return Set(disposal, code); }

  int frames = 3;
  int width = 4;
  int height = 3;
  // Hundredths per frame; -1 gives the frame no control block.
  std::vector<int> delays;
  // The looping block's stored count on frame 0; none for no block.
  std::optional<int> repeatCount = 0;
  // Frames whose control block marks colour index 0 transparent.
  std::vector<int> transparentFrames;
  int disposal = dcKeep;

private:
  template <typename T, typename V>
  AnimationRecipe& Set(T& field, V&& value) {
    field = std::forward<V>(value);
    return *this;
  }
};

inline AnimationRecipe Recipe() { return {}; }

// Frames of one global colour each, frame i filled with index i.
std::unique_ptr<TGIFImage> MakeAnimation(const AnimationRecipe& recipe);
// The stored count of frame 0's looping block, none without one.
std::optional<int> StoredRepeatCount(const TGIFImage& image);
int LoopBlockCount(const TGIFImage& image);

} // namespace avuz::test
