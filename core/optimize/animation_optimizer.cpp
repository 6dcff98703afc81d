#include "optimize/animation_optimizer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "common/cancellation.h"
#include "optimize/frame_merge.h"
#include "optimize/loop_passes.h"
#include "gif/frame_playback.h"
#include "optimize/opaque_crop.h"
#include "gif/painter_hold.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_text_blocks.h"

namespace avuz {

namespace {

const char* const kOptimizing = "Optimizing...";

// Six phases, each one step per frame; a phase that is not selected counts
// its steps at once. Each step is where a run that was stopped ends.
class OptimizeProgress {
public:
  OptimizeProgress(const TGIFImage& image, const std::atomic<bool>* stop)
      : image_(image), stop_(stop), total_(6 * image.Frames().Count()) {}

  void Step(int steps = 1) {
    ThrowIfStopped(stop_);
    done_ += steps;
    image_.Progress(TProgressStage::psRunning, done_ * 100 / total_, kOptimizing);
  }

  const std::atomic<bool>* Stop() const { return stop_; }

private:
  const TGIFImage& image_;
  const std::atomic<bool>* stop_;
  const int total_;
  int done_ = 0;
};

bool ShowsIndex(const TGIFSubImage& frame, int index) {
  const std::uint8_t* pixels = std::as_const(frame).Indices();
  return pixels && std::memchr(pixels, index, frame.IndicesSize()) != nullptr;
}

bool Contains(const TGIFSubImage& outer, const TGIFSubImage& inner) {
  return inner.Left() >= outer.Left() && inner.Top() >= outer.Top() &&
         inner.Left() + inner.Width() <= outer.Left() + outer.Width() &&
         inner.Top() + inner.Height() <= outer.Top() + outer.Height();
}

// Sorting remaps indices inside the table only: a pixel or transparent
// index beyond it would come out as some entry's colour.
bool IndicesWithin(const TGIFSubImage& frame, int count) {
  if (frame.HasTransparency() && frame.ControlBlock() && frame.ControlBlock()->TransparentIndex() >= count)
    return false;
  const std::uint8_t* pixel = std::as_const(frame).Indices();
  return !pixel || std::all_of(pixel, pixel + frame.IndicesSize(), [count](std::uint8_t index) { return index < count; });
}

// Frames without a table of their own are written with the depth of the
// deepest table, and their indices only have to lie below two to that
// power. Where they reach beyond the global table, some local table lends
// them that depth: the depth such a table must keep, 0 when none must.
int DepthLentToTablelessFrames(const TGIFImage& image) {
  int highest = 0;
  for (const auto& frame : image.Frames())
    if (const TGIFSubImage& read = *frame; read.LocalMap().Count() == 0 && read.IndicesSize() > 0)
      highest = std::max(highest, int(*std::max_element(read.Indices(), read.Indices() + read.IndicesSize())));
  int depth = 0;
  while ((1 << depth) <= highest)
    ++depth;
  return depth > image.GlobalMap().Depth() ? depth : 0;
}

// Shrinking or dropping this frame's table would leave pixels of other
// frames that can no longer be written.
bool LendsDepth(const TGIFSubImage& frame, int lentDepth) {
  return lentDepth > 0 && frame.LocalMap().Depth() >= lentDepth;
}

void SortColorMaps(TGIFImage& image, OptimizeProgress& progress) {
  TGIFColorMap& global = image.GlobalMap();
  const bool globalSortable = std::all_of(image.Frames().begin(), image.Frames().end(), [&](const auto& frame) {
    return &frame->EffectiveMap() != &global || IndicesWithin(*frame, global.Count());
  });
  if (global.Count() > 0 && globalSortable) {
    // The painter restores to the background colour; sorting drops it when
    // no pixel shows it, and moves it in any case.
    const bool backgroundKnown = image.Header().BackgroundIndex() < global.Count() && UsesBackgroundColor(image);
    const TColor background = image.BackgroundColor();
    global.SortByUsage(progress.Stop());
    if (backgroundKnown)
      image.Header().SetBackgroundColor(background);
  }
  const int lentDepth = DepthLentToTablelessFrames(image);
  for (const auto& frame : image.Frames()) {
    if (frame->LocalMap().Count() > 0 && IndicesWithin(*frame, frame->LocalMap().Count()) &&
        !LendsDepth(*frame, lentDepth))
      frame->LocalMap().SortByUsage();
    progress.Step();
  }
}

void DropUnusedTransparency(TGIFImage& image, OptimizeProgress& progress) {
  for (const auto& frame : image.Frames()) {
    const int index = TransparentIndexOf(*frame);
    if (index >= 0 && !ShowsIndex(*frame, index))
      SetPlayedTransparency(*frame, false);
    progress.Step();
  }
}

// A frame that the next one paints over completely needs no disposal. Not
// when the next one restores what was before it: that is what this
// frame's disposal left.
void DropCoveredDisposal(TGIFImage& image, OptimizeProgress& progress) {
  TGIFImageList& frames = image.Frames();
  for (int i = 0; i + 1 < frames.Count(); ++i) {
    TGIFSubImage& frame = frames[i];
    const TGIFSubImage& next = frames[i + 1];
    if (!KeepsPicture(PlayedDisposal(frame)) && !frame.IsEmpty() && !next.IsEmpty() &&
        TransparentIndexOf(next) < 0 && PlayedDisposal(next) != dcPrevious && Contains(next, frame))
      SetPlayedDisposal(frame, dcNone);
    progress.Step();
  }
  progress.Step();
}

// Backwards, so that every frame meets a predecessor not yet changed.
void MergeFrames(TGIFImage& image, OptimizeProgress& progress) {
  TGIFImageList& frames = image.Frames();
  const int restart = RestartFrame(image);
  for (int k = frames.Count() - 1; k >= 1; --k) {
    // Frames that restore the picture before them leave the one before that.
    int p = k - 1;
    while (p > 0 && PlayedDisposal(frames[p]) == dcPrevious)
      --p;
    // From the second pass on, the restart frame and what follows it are
    // drawn over the last frame, not over the frames before the restart.
    if (k == restart || (restart > 0 && k > restart && p < restart)) {
      progress.Step();
      continue;
    }
    MergeWithPrevious(frames[k], &frames[p]);
    progress.Step();
  }
  progress.Step();
}

// The previous frame can show on for the time the dropped frame was shown
// only while both times fit into one delay field.
bool DelayFitsOnto(const TGIFSubImage& previous, const TGIFSubImage& dropped) {
  return ShownDelay(previous) + ShownDelay(dropped) <= 0xFFFF;
}

void HandDelayOn(TGIFSubImage& previous, const TGIFSubImage& dropped) {
  const int delay = ShownDelay(previous) + ShownDelay(dropped);
  if (!previous.ControlBlock())
    previous.Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(previous));
  previous.ControlBlock()->SetDelay(std::uint16_t(delay));
}

// A frame restored to the background clears its whole rectangle, borders
// included, so it keeps its size. A frame with nothing opaque left goes
// when the picture before it stays shown for its time; otherwise it shrinks
// to one transparent pixel, so that it still shows that time.
void TrimFrames(TGIFImage& image, OptimizeProgress& progress) {
  TGIFImageList& frames = image.Frames();
  const int lentDepth = DepthLentToTablelessFrames(image);
  for (int i = frames.Count() - 1; i >= 0; --i) {
    TGIFSubImage& frame = frames[i];
    if (!frame.IsEmpty() && TransparentIndexOf(frame) >= 0 && PlayedDisposal(frame) != dcBackground &&
        InsideScreen(image, frame)) {
      if (const std::optional<Rect> bounds = OpaqueBounds(frame)) {
        CropFrame(frame, *bounds);
      } else if (i > 0 && !frames[i - 1].IsEmpty() && KeepsPicture(PlayedDisposal(frames[i - 1])) &&
                 !HasLoopBlock(frame) && !LendsDepth(frame, lentDepth) && DelayFitsOnto(frames[i - 1], frame)) {
        HandDelayOn(frames[i - 1], frame);
        CropToOpaque(frame);
        frames.Delete(i);
      } else {
        CropFrame(frame, Rect{0, 0, 1, 1});
      }
    }
    progress.Step();
  }
}

// The painter obeys the first looping block it meets; later ones change
// nothing, and a still picture does not loop.
const TGIFExtension* EffectiveLoopBlock(const TGIFImage& image) {
  if (image.Frames().Count() < 2)
    return nullptr;
  for (const auto& frame : image.Frames())
    for (const auto& extension : frame->Extensions())
      if (dynamic_cast<const TGIFAppExtNSLoop*>(extension.get()))
        return extension.get();
  return nullptr;
}

bool Invisible(const TGIFExtension& extension, const TGIFExtension* keptLoop) {
  if (dynamic_cast<const TGIFCommentExtension*>(&extension) || dynamic_cast<const TGIFTextExtension*>(&extension) ||
      dynamic_cast<const TGIFUnknownAppExtension*>(&extension))
    return true;
  return dynamic_cast<const TGIFAppExtNSLoop*>(&extension) && &extension != keptLoop;
}

// A control block that says no more than its absence: the painter shows a
// frame without one for the short delay and keeps it.
bool ControlBlockWithoutEffect(const TGIFSubImage& frame, bool still) {
  const TGIFGraphicControlExtension* control = frame.ControlBlock();
  return control && ControlBlockCount(frame) == 1 && (control->Delay() == 0 || still) && !control->Transparent() &&
         !control->UserInput() && (control->Disposal() <= dcKeep || still);
}

void RemoveInvisible(TGIFImage& image, OptimizeProgress& progress) {
  TGIFImageList& frames = image.Frames();
  const TGIFExtension* keptLoop = EffectiveLoopBlock(image);
  const int lentDepth = DepthLentToTablelessFrames(image);
  for (int i = frames.Count() - 1; i >= 0; --i) {
    TGIFSubImage& frame = frames[i];
    TGIFExtensionList& extensions = frame.Extensions();
    for (int e = extensions.Count() - 1; e >= 0; --e)
      if (Invisible(extensions[e], keptLoop))
        extensions.Delete(e);
    if (ControlBlockWithoutEffect(frame, frames.Count() == 1))
      extensions.Delete(extensions.IndexOf(*frame.ControlBlock()));
    if (frame.IsEmpty() && extensions.Count() == 0 && !LendsDepth(frame, lentDepth))
      frames.Delete(i);
    progress.Step();
  }
}

} // namespace

void OptimizeAnimation(TGIFImage& image, TOptimizeOptions options, const std::atomic<bool>* stop) {
  // Without any picture there is nothing to make smaller, and dropping the
  // empty frames would leave a document that cannot be written.
  const bool anyPicture =
      std::any_of(image.Frames().begin(), image.Frames().end(), [](const auto& frame) { return !frame->IsEmpty(); });
  if (!anyPicture)
    return;
  TPainterHold hold(image);
  image.Progress(TProgressStage::psStarting, 0, kOptimizing);
  try {
    OptimizeProgress progress(image, stop);
    const int frameCount = image.Frames().Count();
    auto phase = [&](TOptimizeOptions option, auto run) {
      if (options & option)
        run(image, progress);
      else
        progress.Step(frameCount);
    };
    phase(osColorMaps, SortColorMaps);
    phase(osCleanup, DropUnusedTransparency);
    phase(osCleanup, DropCoveredDisposal);
    phase(osMergePixels, MergeFrames);
    phase(osTrimFrames, TrimFrames);
    phase(osCleanup, RemoveInvisible);
  } catch (...) {
    image.Progress(TProgressStage::psEnding, 0, kOptimizing);
    throw;
  }
  image.Progress(TProgressStage::psEnding, 100, kOptimizing);
}

} // namespace avuz
