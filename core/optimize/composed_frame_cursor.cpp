#include "optimize/composed_frame_cursor.h"

#include <exception>

#include "gif/gif_image.h"
#include "gif/play_options.h"
#include "optimize/frame_export.h"

namespace avuz {

namespace {

// Canvases kept for going back: a step back costs at most a fifth of the
// frames, and memory at most this many screens.
constexpr int kKeptPositions = 4;

} // namespace

ComposedFrameCursor::ComposedFrameCursor() = default;
ComposedFrameCursor::~ComposedFrameCursor() = default;

void ComposedFrameCursor::Reset() {
  position_.reset();
  kept_.clear();
  copy_.reset();
}

// The nearest position kept at or before the frame, or the start.
void ComposedFrameCursor::Rewind(int frame) {
  for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
    if (it->next <= frame) {
      position_ = *it;
      return;
    }
  }
  position_.emplace(Position{TFrameCompositor(copy_->Width(), copy_->Height(), kExportBackground)});
}

Bitmap ComposedFrameCursor::Compose(const TGIFImage& document, int frame) {
  const int count = document.Frames().Count();
  if (frame < 0 || frame >= count || document.Width() <= 0 || document.Height() <= 0)
    return Bitmap();
  // Dithered renderings come from the painter, which cannot be taken up
  // again.
  if (ShouldDither(document.PlayOptions())) {
    Reset();
    return ComposedFrame(document, frame);
  }
  // A count that differs is a change not reset after: starting over at least
  // keeps to the frames there are.
  if (!copy_ || copy_->Frames().Count() != count) {
    Reset();
    copy_ = std::make_unique<TGIFImage>();
    copy_->Assign(&document);
    stride_ = count / (kKeptPositions + 1) + 1;
  }
  if (!position_ || (frame < position_->next && frame != position_->shown))
    Rewind(frame);
  Position& at = *position_;
  try {
    for (; at.next <= frame; ++at.next) {
      if (at.next > 0 && at.next % stride_ == 0 && (kept_.empty() || kept_.back().next < at.next))
        kept_.push_back(at);
      TGIFSubImage& drawn = copy_->Frames()[at.next];
      if (drawn.IsEmpty())
        continue;
      at.compositor.Draw(drawn);
      at.shown = at.next;
    }
  } catch (const std::exception&) {
    // Composed afresh, the pass fails at the same frame again.
    Reset();
    return Bitmap();
  }
  return at.shown == frame ? at.compositor.Canvas() : Bitmap();
}

} // namespace avuz
