#include "gif/animation_edits.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "color/fixed_palettes.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"

namespace avuz {

namespace {

TGIFGraphicControlExtension& EnsureControlBlock(TGIFSubImage& frame, int disposal) {
  if (!frame.ControlBlock()) {
    auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
    control->SetDisposal(disposal);
    frame.Extensions().Add(std::move(control));
  }
  return *frame.ControlBlock();
}

std::uint16_t StoredRepeatCount(int count) { return std::uint16_t(count > 1 ? std::min(count, kMaxPlayCount) - 1 : 0); }

} // namespace

TGIFAppExtNSLoop* LoopBlock(const TGIFSubImage& frame) {
  for (const auto& extension : frame.Extensions())
    if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension.get()))
      return loop;
  return nullptr;
}

TGIFAppExtNSLoop* LastLoopBlock(const TGIFSubImage& frame) {
  TGIFAppExtNSLoop* last = nullptr;
  for (const auto& extension : frame.Extensions())
    if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension.get()))
      last = loop;
  return last;
}

int LoopBlockCount(const TGIFSubImage& frame) {
  int count = 0;
  for (const auto& extension : frame.Extensions())
    count += dynamic_cast<const TGIFAppExtNSLoop*>(extension.get()) != nullptr;
  return count;
}

void SetFrameDelay(TGIFSubImage& frame, int hundredths) {
  EnsureControlBlock(frame, dcBackground).SetDelay(std::uint16_t(std::clamp(hundredths, 0, 0xFFFF)));
}

void SetFrameDisposal(TGIFSubImage& frame, int disposal) { EnsureControlBlock(frame, dcNone).SetDisposal(disposal); }

namespace {

// The block that governs the looping: the first frame's last one, or else
// the one a save moves to the first frame (browsers honour it where it is).
const TGIFAppExtNSLoop* GoverningLoopBlock(const TGIFImage& animation) {
  for (const auto& frame : animation.Frames())
    if (const TGIFAppExtNSLoop* last = LastLoopBlock(*frame))
      return last;
  return nullptr;
}

} // namespace

int GetLoopCount(const TGIFImage& animation) {
  const TGIFAppExtNSLoop* last = GoverningLoopBlock(animation);
  if (!last)
    return 1;
  return last->RepeatCount() == 0 ? 0 : last->RepeatCount() + 1;
}

void SetLoopCount(TGIFImage& animation, int count) {
  if (animation.IsEmpty())
    return;
  // A block on a later frame would be moved to the first when saving and
  // override the count chosen here.
  for (int f = 1; f < animation.Frames().Count(); ++f) {
    TGIFExtensionList& later = animation.Frames()[f].Extensions();
    for (int i = later.Count() - 1; i >= 0; --i)
      if (dynamic_cast<TGIFAppExtNSLoop*>(&later[i]))
        later.Delete(i);
  }
  TGIFExtensionList& extensions = animation.Frames()[0].Extensions();
  bool hadBlock = false;
  for (int i = extensions.Count() - 1; i >= 0; --i) {
    auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(&extensions[i]);
    if (!loop)
      continue;
    hadBlock = true;
    if (count == 1)
      extensions.Delete(i);
    else
      loop->SetRepeatCount(StoredRepeatCount(count));
  }
  if (!hadBlock)
    AddLoopExtension(animation, 0, count);
}

void AddLoopExtension(TGIFImage& animation, int frameIndex, int count) {
  if (count == 1)
    return;
  TGIFSubImage& frame = animation.Frames()[frameIndex];
  auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
  loop->SetRepeatCount(StoredRepeatCount(count));
  frame.Extensions().Insert(0, std::move(loop));
}

namespace {

// The frame's first looping block, taken off it; null for none.
std::unique_ptr<TGIFAppExtNSLoop> TakeLoopBlock(TGIFSubImage& frame) {
  TGIFAppExtNSLoop* block = LoopBlock(frame);
  if (!block)
    return nullptr;
  return std::unique_ptr<TGIFAppExtNSLoop>(static_cast<TGIFAppExtNSLoop*>(frame.Extensions().Remove(*block).release()));
}

// A block like loop in front of the first frame's extensions, where a
// player meets it.
void PutLoopBlockFirst(TGIFImage& animation, const TGIFAppExtNSLoop& loop) {
  TGIFSubImage& first = animation.Frames()[0];
  auto moved = std::make_unique<TGIFAppExtNSLoop>(first);
  moved->AppIdent() = loop.AppIdent();
  moved->SetRepeatCount(loop.RepeatCount());
  moved->SetPreloadSize(loop.PreloadSize());
  first.Extensions().Insert(0, std::move(moved));
}

} // namespace

void SwapFrames(int a, int b, TGIFImage& animation) {
  std::unique_ptr<TGIFAppExtNSLoop> loop;
  if (a == 0 || b == 0)
    loop = TakeLoopBlock(animation.Frames()[0]);
  animation.Frames().Move(std::max(a, b), std::min(a, b));
  if (loop)
    PutLoopBlockFirst(animation, *loop);
  animation.Changed();
}

void ReorderFrames(TGIFImage& animation, const std::vector<int>& order) {
  const int count = animation.Frames().Count();
  std::vector<bool> seen(static_cast<std::size_t>(count), false);
  if (int(order.size()) != count)
    throw std::invalid_argument("A new order names every frame once");
  for (int index : order) {
    if (index < 0 || index >= count || seen[std::size_t(index)])
      throw std::invalid_argument("A new order names every frame once");
    seen[std::size_t(index)] = true;
  }
  if (std::is_sorted(order.begin(), order.end()))
    return;
  std::unique_ptr<TGIFAppExtNSLoop> loop;
  if (order.front() != 0)
    loop = TakeLoopBlock(animation.Frames()[0]);
  // Frames move by place: the one for place i is found where it is now.
  std::vector<int> placeOf(static_cast<std::size_t>(count));
  std::vector<int> frameAt(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    placeOf[std::size_t(i)] = frameAt[std::size_t(i)] = i;
  for (int i = 0; i < count; ++i) {
    const int from = placeOf[std::size_t(order[std::size_t(i)])];
    if (from == i)
      continue;
    animation.Frames().Move(from, i);
    // Everything from i up to from moved one place down.
    for (int p = from; p > i; --p) {
      frameAt[std::size_t(p)] = frameAt[std::size_t(p - 1)];
      placeOf[std::size_t(frameAt[std::size_t(p)])] = p;
    }
    frameAt[std::size_t(i)] = order[std::size_t(i)];
    placeOf[std::size_t(order[std::size_t(i)])] = i;
  }
  if (loop)
    PutLoopBlockFirst(animation, *loop);
  animation.Changed();
}

void DeleteFrame(TGIFImage& animation, int index) {
  std::unique_ptr<TGIFAppExtNSLoop> loop;
  if (index == 0 && animation.Frames().Count() > 1)
    loop = TakeLoopBlock(animation.Frames()[0]);
  animation.Frames().Delete(index);
  if (loop)
    PutLoopBlockFirst(animation, *loop);
  animation.Changed();
}

void InsertFrame(TGIFImage& animation, int index, std::unique_ptr<TGIFSubImage> frame) {
  std::unique_ptr<TGIFAppExtNSLoop> loop;
  if (index == 0 && animation.Frames().Count() > 0)
    loop = TakeLoopBlock(animation.Frames()[0]);
  animation.Frames().Insert(index, std::move(frame));
  if (loop)
    PutLoopBlockFirst(animation, *loop);
  animation.Changed();
}

std::vector<int> OrderMovingSelection(const std::vector<bool>& selected, int step) {
  const int count = int(selected.size());
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    order[std::size_t(i)] = i;
  if (step < 0) {
    for (int i = 1; i < count; ++i)
      if (selected[std::size_t(order[std::size_t(i)])] && !selected[std::size_t(order[std::size_t(i - 1)])])
        std::swap(order[std::size_t(i - 1)], order[std::size_t(i)]);
  } else {
    for (int i = count - 2; i >= 0; --i)
      if (selected[std::size_t(order[std::size_t(i)])] && !selected[std::size_t(order[std::size_t(i + 1)])])
        std::swap(order[std::size_t(i + 1)], order[std::size_t(i)]);
  }
  return order;
}

std::vector<int> OrderMovingSelectionTo(const std::vector<bool>& selected, int target) {
  const int count = int(selected.size());
  std::vector<int> before, moved, after;
  for (int i = 0; i < count; ++i)
    (selected[std::size_t(i)] ? moved : i < target ? before : after).push_back(i);
  before.insert(before.end(), moved.begin(), moved.end());
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

void NormaliseAnimation(TGIFImage& animation, bool forPlayback, TColor background) {
  if (animation.IsEmpty())
    return;
  // A frame without a table of its own shows black, as browsers show it;
  // the web palette in the global table would colour it.
  const bool framesUseTheGlobalTable =
      std::any_of(animation.Frames().begin(), animation.Frames().end(),
                  [](const auto& frame) { return !frame->IsEmpty() && frame->LocalMap().Count() == 0; });
  if (animation.GlobalMap().Count() == 0 && !framesUseTheGlobalTable) {
    for (const PaletteEntry& entry : MakeNetscapePalette())
      animation.GlobalMap().Append(EntryColor(entry));
    animation.PaletteModified();
  }
  std::unique_ptr<TGIFAppExtNSLoop> strayLoop;
  bool firstHasLoop = false;
  const bool transparentPlayback = forPlayback && animation.HasTransparency();
  for (int i = 0; i < animation.Frames().Count(); ++i) {
    TGIFSubImage& frame = animation.Frames()[i];
    if (i == 0 && transparentPlayback &&
        (frame.Width() < animation.Width() || frame.Height() < animation.Height()))
      animation.Header().SetBackgroundColor(background);
    TGIFExtensionList& extensions = frame.Extensions();
    int controlBlocks = 0;
    for (int e = extensions.Count() - 1; e >= 0; --e) {
      if (dynamic_cast<TGIFAppExtNSLoop*>(&extensions[e])) {
        if (i > 0) {
          auto removed = extensions.Remove(extensions[e]);
          if (!strayLoop)
            strayLoop.reset(static_cast<TGIFAppExtNSLoop*>(removed.release()));
        } else {
          firstHasLoop = true;
        }
      } else if (dynamic_cast<TGIFGraphicControlExtension*>(&extensions[e])) {
        // Disposal stays as stored: forcing "background" on full-size
        // transparent frames made saved files play unlike the preview and
        // broke optimised files whose transparent pixels keep the frame
        // before.
        if (++controlBlocks > 1)
          extensions.Delete(e);
      }
    }
  }
  // A block that strayed to a later frame (a frame was put in front of the
  // first) moves to the first with its count, unless that one has its own:
  // two would leave the count to whichever a reader takes.
  if (strayLoop && !firstHasLoop) {
    TGIFSubImage& first = animation.Frames()[0];
    auto loop = std::make_unique<TGIFAppExtNSLoop>(first);
    loop->AppIdent() = strayLoop->AppIdent();
    loop->SetRepeatCount(strayLoop->RepeatCount());
    loop->SetPreloadSize(strayLoop->PreloadSize());
    first.Extensions().Insert(0, std::move(loop));
  }
}

} // namespace avuz
