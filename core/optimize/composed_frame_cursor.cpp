#include "optimize/composed_frame_cursor.h"

#include <exception>

#include "gif/gif_image.h"
#include "gif/play_options.h"
#include "optimize/frame_export.h"

namespace avuz {

ComposedFrameCursor::ComposedFrameCursor() = default;
ComposedFrameCursor::~ComposedFrameCursor() = default;

void ComposedFrameCursor::Reset() {
  compositor_.reset();
  copy_.reset();
  next_ = 0;
  shown_ = -1;
}

Bitmap ComposedFrameCursor::Compose(const TGIFImage& document, int frame) {
  if (frame < 0 || frame >= document.Frames().Count() || document.Width() <= 0 || document.Height() <= 0)
    return Bitmap();
  // Dithered renderings come from the painter, which cannot be taken up
  // again.
  if (ShouldDither(document.PlayOptions())) {
    Reset();
    return ComposedFrame(document, frame);
  }
  // A count that differs is a change not reset after: starting over at least
  // keeps to the frames there are.
  if (!compositor_ || (frame < next_ && frame != shown_) || copy_->Frames().Count() != document.Frames().Count()) {
    Reset();
    copy_ = std::make_unique<TGIFImage>();
    copy_->Assign(&document);
    compositor_.emplace(document.Width(), document.Height(), kExportBackground);
  }
  try {
    for (; next_ <= frame; ++next_) {
      TGIFSubImage& drawn = copy_->Frames()[next_];
      if (drawn.IsEmpty())
        continue;
      compositor_->Draw(drawn);
      shown_ = next_;
    }
  } catch (const std::exception&) {
    // Composed afresh, the pass fails at the same frame again.
    Reset();
    return Bitmap();
  }
  return shown_ == frame ? compositor_->Canvas() : Bitmap();
}

} // namespace avuz
