/*
 * Builds test GIF animations from an AnimationRecipe and reads back their looping block.
 * MakeAnimation fills the global colour map, then adds one full-size frame per recipe frame,
 * filled with its own index. Each frame gets a control block unless its delay is negative. Frame 0
 * gets a looping block inserted at the front of its extensions. StoredRepeatCount and
 * LoopBlockCount inspect images built this way.
 */
#include "support/animation_recipe.h"

#include <algorithm>

#include "gif/animation_edits.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "support/gif_fixtures.h"

namespace avuz::test {

std::unique_ptr<TGIFImage> MakeAnimation(const AnimationRecipe& recipe) {
  auto image = std::make_unique<TGIFImage>();
  image->SetWidth(recipe.width);
  image->SetHeight(recipe.height);
  // The global map gets at least two colours, even for zero or one frame; otherwise it gets one
  // per frame, so every index i used by frame i has a colour.
  for (int i = 0; i < std::max(recipe.frames, 2); ++i)
    image->GlobalMap().Append(RGB(std::uint8_t(40 + i * 50), std::uint8_t(200 - i * 30), std::uint8_t(i * 20)));
  for (int i = 0; i < recipe.frames; ++i) {
    auto& frame = AddFrame(*image, 0, 0, recipe.width, recipe.height,
                           std::vector<std::uint8_t>(std::size_t(recipe.width * recipe.height), std::uint8_t(i)));
    // Frames past the end of the delays list get a delay of 10.
    const int delay = i < int(recipe.delays.size()) ? recipe.delays[std::size_t(i)] : 10;
    if (delay < 0)
      continue;
    const bool transparent =
        std::find(recipe.transparentFrames.begin(), recipe.transparentFrames.end(), i) != recipe.transparentFrames.end();
    AddControl(frame, delay, recipe.disposal, transparent ? 0 : -1);
  }
  // A repeatCount of nullopt, or a recipe with no frames, adds no looping block at all.
  if (recipe.repeatCount && recipe.frames > 0) {
    auto loop = std::make_unique<TGIFAppExtNSLoop>(image->Frames()[0]);
    loop->SetRepeatCount(std::uint16_t(*recipe.repeatCount));
    // Inserting at position 0 puts the looping block ahead of the control block that AddControl
    // appended to frame 0.
    image->Frames()[0].Extensions().Insert(0, std::move(loop));
  }
  return image;
}

std::optional<int> StoredRepeatCount(const TGIFImage& image) {
  if (image.IsEmpty())
    return std::nullopt;
  // Only frame 0 is searched, so a looping block on a later frame counts only in LoopBlockCount.
  const TGIFAppExtNSLoop* loop = LastLoopBlock(image.Frames()[0]);
  return loop ? std::optional<int>(loop->RepeatCount()) : std::nullopt;
}

int LoopBlockCount(const TGIFImage& image) {
  int count = 0;
  // Sums the per-frame counts over every frame.
  for (const auto& frame : image.Frames())
    count += LoopBlockCount(*frame);
  return count;
}

} // namespace avuz::test
