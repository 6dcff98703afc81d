/*
 * Owns a copy of an animation and draws it into a private canvas that is sized to that animation.
 * Change events from the copy and from the canvas both go through NotifyChange. NotifyChange
 * reaches OnChange only on the main thread, and never while Paint is drawing.
 */
#include "gif_picture.h"

#include "common/main_thread_queue.h"
#include "gif/gif_image.h"
#include "raster/canvas.h"

namespace avuz {

TGifPicture::TGifPicture() : self_(std::make_shared<TGifPicture*>(this)) {
  canvas_.OnChange = [this] { NotifyChange(); };
}

TGifPicture::~TGifPicture() {
  *self_ = nullptr;
  // Cleared before Clear so that its closing NotifyChange reaches no handler.
  OnChange = nullptr;
  Clear();
}

void TGifPicture::Clear() {
  if (!image_)
    return;
  image_->StopPlaying();
  image_.reset();
  canvas_.Picture = Bitmap();
  NotifyChange();
}

void TGifPicture::AssignCopy(const TGIFImage& source) {
  Clear();
  auto copy = std::make_unique<TGIFImage>();
  copy->Assign(&source);
  copy->SetPlayOptions(source.PlayOptions());
  copy->OnFramePaint = source.OnFramePaint;
  copy->OnPlayEnd = source.OnPlayEnd;
  copy->OnPainterError = source.OnPainterError;
  copy->OnChange = [this] { NotifyChange(); };
  image_ = std::move(copy);
  NotifyChange();
}

const Bitmap* TGifPicture::Paint() {
  if (!image_ || image_->IsEmpty() || image_->Width() == 0 || image_->Height() == 0)
    return nullptr;
  // The canvas is reallocated and refilled only when the size changes; otherwise earlier drawing
  // stays on it.
  if (canvas_.Picture.Width() != image_->Width() || canvas_.Picture.Height() != image_->Height()) {
    canvas_.Picture = Bitmap(image_->Width(), image_->Height(), PixelFormat::Device);
    FillRect(canvas_.Picture, BoundsOf(canvas_.Picture), BackgroundColor);
  }
  // Drawing reports its own changes; they are what is being painted now.
  painting_ = true;
  // Resets painting_ on every exit from Paint, including an exception thrown by Draw.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{painting_};
  image_->Draw(canvas_, BoundsOf(canvas_.Picture));
  return &canvas_.Picture;
}

void TGifPicture::NotifyChange() {
  MainThreadQueue& queue = MainThreadQueue::Instance();
  if (!queue.IsMainThread()) {
    queue.Post([self = self_] {
      if (*self)
        (*self)->NotifyChange();
    });
    return;
  }
  if (!painting_ && OnChange)
    OnChange();
}

} // namespace avuz
