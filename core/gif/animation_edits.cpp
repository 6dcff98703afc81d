#include "gif/animation_edits.h"

#include <algorithm>
#include <memory>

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

int GetLoopCount(const TGIFImage& animation) {
  if (animation.IsEmpty())
    return 1;
  const TGIFAppExtNSLoop* last = LastLoopBlock(animation.Frames()[0]);
  if (!last)
    return 1;
  return last->RepeatCount() == 0 ? 0 : last->RepeatCount() + 1;
}

void SetLoopCount(TGIFImage& animation, int count) {
  if (animation.IsEmpty())
    return;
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

void SwapFrames(int a, int b, TGIFImage& animation) {
  bool movedLoop = false;
  std::uint16_t repeatCount = 0;
  if (a == 0 || b == 0) {
    TGIFSubImage& first = animation.Frames()[0];
    if (TGIFAppExtNSLoop* loop = LoopBlock(first)) {
      repeatCount = loop->RepeatCount();
      first.Extensions().Delete(first.Extensions().IndexOf(*loop));
      movedLoop = true;
    }
  }
  animation.Frames().Move(std::max(a, b), std::min(a, b));
  if (movedLoop) {
    TGIFSubImage& first = animation.Frames()[0];
    auto loop = std::make_unique<TGIFAppExtNSLoop>(first);
    loop->SetRepeatCount(repeatCount);
    first.Extensions().Insert(0, std::move(loop));
  }
  animation.Changed();
}

void NormaliseAnimation(TGIFImage& animation, bool forPlayback, TColor background) {
  if (animation.IsEmpty())
    return;
  if (animation.GlobalMap().Count() == 0) {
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
