/*
 * Gives a TGIFImage its palette, a cached still picture and its drawing, and it creates, tracks
 * and stops the painters that animate it. Draw paints a single or non-animated frame directly,
 * reuses the still picture, or starts a painter into an offscreen still and stretches that onto
 * the canvas. paintersLock_ is taken around painters_ and drawPainter_. StopPlaying and
 * HaltAllPainters release it while threaded painters wind down. HoldPainters keeps it until
 * ReleasePainters, so no painter can be created in between.
 */
#include <thread>

#include "color/fixed_palettes.h"
#include "common/gif_exception.h"
#include "common/main_thread_queue.h"
#include "gif/frame_playback.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"

namespace avuz {

namespace {

// The colour areas are cleared to when the document has no background.
constexpr TColor kWindowColor = RGB(255, 255, 255);

// On the main thread, drains queued calls before yielding, so waiting loops there keep the queue
// moving.
void RunPendingCallsOrYield() {
  MainThreadQueue& queue = MainThreadQueue::Instance();
  if (queue.IsMainThread()) {
    while (queue.RunPending()) {
    }
  }
  std::this_thread::yield();
}

} // namespace

Palette TGIFImage::GetPalette() {
  // A nested call during the lookup throws instead of recursing. The guard clears the flag on
  // every exit, exceptions included.
  if (paletteQuery_)
    throw GIFException("No global or local color table defined");
  paletteQuery_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{paletteQuery_};

  // The order is: the still picture's table, the cached palette, the Netscape palette when
  // dithering, the first frame's colours when there is no global table, and otherwise the global
  // table.
  if (still_ && !still_->Picture.ColorTable().empty())
    return still_->Picture.ColorTable();
  if (!palette_.empty())
    return palette_;
  if (ShouldDither(playOptions_))
    palette_ = MakeNetscapePalette();
  else if (GlobalMap().Count() == 0)
    return frames_.Count() > 0 ? frames_[0].FramePalette() : Palette();
  else
    palette_ = GlobalMap().ToPalette();
  return palette_;
}

void TGIFImage::SetPalette(const Palette& palette) {
  if (palette == palette_)
    return;
  palette_ = palette;
  // The still picture is dropped only when its table differs from the new palette.
  if (still_ && still_->Picture.ColorTable() != palette) {
    FreeStillBitmap();
    Changed();
  }
}

void TGIFImage::PaletteModified() {
  // An empty palette clears the cache, so the next GetPalette rebuilds it.
  SetPalette({});
  // Frames drawn with the document's colours are stale too.
  for (const auto& frame : frames_)
    if (frame->LocalMap().Count() == 0) {
      frame->ResetFramePalette();
      frame->DropBitmap();
    }
  Changed();
}

const Bitmap* TGIFImage::StillBitmap() {
  if (IsEmpty())
    return nullptr;
  if (still_)
    return &still_->Picture;
  TGIFSubImage& first = frames_[0];
  auto still = std::make_unique<TCanvas>();
  still->OnChange = [this] { Changed(); };
  // A first frame that covers the whole screen is copied from its rendering; a smaller one is
  // painted onto a screen-sized 8-bit bitmap.
  if (first.Width() == Width() && first.Height() == Height()) {
    if (const Bitmap* rendered = first.RenderBitmap())
      still->Picture = *rendered;
  } else {
    still->Picture = Bitmap(Width(), Height(), PixelFormat::Bits8);
    still->Picture.SetColorTable(GetPalette());
    first.PaintFrame(*still, {0, 0, Width(), Height()}, false);
  }
  still_ = std::move(still);
  return &still_->Picture;
}

void TGIFImage::FreeStillBitmap() {
  // The draw painter may be drawing into the still picture, so it is stopped before the still is
  // freed.
  if (drawPainter_)
    drawPainter_->Stop();
  still_.reset();
}

void TGIFImage::SetPlayOptions(TPlayOptions options) {
  if (options == playOptions_)
    return;
  if (drawPainter_)
    drawPainter_->Stop();
  playOptions_ = options;
  ResetCaches();
  Changed();
}

void TGIFImage::ResetCaches() {
  FreeStillBitmap();
  SetPalette({});
  for (const auto& frame : frames_) {
    frame->DropBitmap();
    frame->ResetFramePalette();
  }
  // A single frame then draws with the document's colours.
  if (GlobalMap().Count() == 0 && frames_.Count() == 1) {
    GlobalMap().Assign(frames_[0].LocalMap());
    frames_[0].LocalMap().Reset();
  }
}

void TGIFImage::Draw(TCanvas& canvas, const Rect& rect) {
  // Reentrant calls and empty images draw nothing.
  if (drawing_ || IsEmpty())
    return;
  drawing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{drawing_};

  // With a single frame or with animation off, the first frame is painted straight onto the
  // canvas.
  if (frames_.Count() == 1 || !(playOptions_ & poAnimate)) {
    frames_[0].PaintFrame(canvas, rect, playOptions_ & poTransparent);
    return;
  }
  const bool direct = playOptions_ & poDirectCanvas;
  if (still_ && !direct) {
    StretchDraw(canvas.Picture, rect, still_->Picture);
    canvas.Changed();
    return;
  }
  std::unique_lock lock(paintersLock_);
  // A painter already playing onto this canvas and rect is left running.
  if (drawPainter_ && &drawPainter_->canvas_ == &canvas && drawPainter_->rect_ == rect)
    return;
  StopPlaying();
  TCanvas* target = &canvas;
  Rect targetRect = rect;
  // Without poDirectCanvas, the painter draws into a screen-sized still seeded from the canvas
  // area, which is then stretched onto the canvas.
  if (!direct) {
    auto still = std::make_unique<TCanvas>();
    still->OnChange = [this] { Changed(); };
    still->Picture = Bitmap(Width(), Height(), PixelFormat::Device);
    CopyRect(still->Picture, BoundsOf(still->Picture), canvas.Picture, rect);
    still_ = std::move(still);
    target = still_.get();
    targetRect = BoundsOf(still_->Picture);
  }
  TGIFPainter* painter = CreatePainter(&drawPainter_, *target, playOptions_, targetRect);
  if (!painter)
    return;
  if (painter->Threaded())
    painter->Resume();
  else
    painter->Execute();
  if (direct)
    return;
  // Waits, running queued main-thread calls, until the painter has started, been stopped or been
  // replaced.
  while (drawPainter_ == painter && !painter->Started() && !painter->StopRequested())
    RunPendingCallsOrYield();
  if (still_) {
    StretchDraw(canvas.Picture, rect, still_->Picture);
    canvas.Changed();
  }
}

TGIFPainter* TGIFImage::CreatePainter(TGIFPainter** slot, TCanvas& canvas, TPlayOptions options, const Rect& rect) {
  if (IsEmpty() || rect.IsEmpty()) {
    if (slot)
      *slot = nullptr;
    return nullptr;
  }
  // The UI thread is the one that creates painters.
  MainThreadQueue::Instance();
  std::unique_lock lock(paintersLock_);
  // While HoldPainters is in effect, no painter is created.
  if (painterHolds_ > 0) {
    if (slot)
      *slot = nullptr;
    return nullptr;
  }
  auto* painter = new TGIFPainter(*this, slot, canvas, options, rect);
  // Without a global table the background is white.
  painter->backgroundColor_ = GlobalMap().Count() == 0 ? kWindowColor : BackgroundColor();

  // The buffers follow the disposals the painter plays, not the first
  // control blocks: a frame's later block may restore where its first keeps.
  bool restoresBackground = false, restoresPrevious = false;
  for (const auto& frame : frames_) {
    const TDisposalCode disposal = PlayedDisposal(*frame);
    restoresBackground |= disposal == dcBackground;
    restoresPrevious |= disposal == dcPrevious;
  }
  const Rect full{0, 0, rect.Width(), rect.Height()};
  // The untouched background is saved only when some frame restores to background and the painting
  // is transparent.
  if (restoresBackground && (options & poTransparent)) {
    painter->background_ = std::make_unique<Bitmap>(rect.Width(), rect.Height(), PixelFormat::Device);
    CopyRect(*painter->background_, full, canvas.Picture, rect);
  }
  if (restoresBackground || restoresPrevious) {
    painter->composition_ = std::make_unique<Bitmap>(rect.Width(), rect.Height(), PixelFormat::Device);
    CopyRect(*painter->composition_, full, canvas.Picture, rect);
    painter->frameBuffer_ = std::make_unique<Bitmap>(rect.Width(), rect.Height(), PixelFormat::Device);
    FillRect(*painter->frameBuffer_, full, painter->backgroundColor_);
  }
  if (slot)
    *slot = painter;
  // Registered so that HaltAllPainters and PainterCount see it.
  painters_.push_back(painter);
  painter->onFramePaint_ = OnFramePaint;
  painter->onPlayEnd_ = OnPlayEnd;
  return painter;
}

void TGIFImage::StopPlaying() {
  for (;;) {
    std::unique_lock lock(paintersLock_);
    if (!drawPainter_)
      break;
    drawPainter_->Stop();
    // A painter that is not threaded is finished once stopped. A threaded one is waited for, with
    // the lock released, until drawPainter_ is null.
    if (!drawPainter_->Threaded())
      break;
    lock.unlock();
    RunPendingCallsOrYield();
  }
  FreeStillBitmap();
}

void TGIFImage::HaltAllPainters() {
  for (;;) {
    std::unique_lock lock(paintersLock_);
    if (painters_.empty())
      break;
    bool threaded = false;
    // Stops the newest painter first. While any painter is threaded, the loop repeats with the
    // lock released until painters_ is empty.
    for (auto it = painters_.rbegin(); it != painters_.rend(); ++it) {
      (*it)->Stop();
      threaded |= (*it)->Threaded();
    }
    if (!threaded)
      break;
    lock.unlock();
    RunPendingCallsOrYield();
  }
  FreeStillBitmap();
}

void TGIFImage::HoldPainters() {
  // Held from before the halt, so that no painter slips in after it.
  paintersLock_.lock();
  // The lock taken above stays held until ReleasePainters, which must run on the same thread.
  ++painterHolds_;
  HaltAllPainters();
}

void TGIFImage::ReleasePainters() {
  // Must pair with exactly one earlier HoldPainters call.
  --painterHolds_;
  paintersLock_.unlock();
}

int TGIFImage::PainterCount() {
  std::lock_guard lock(paintersLock_);
  return int(painters_.size());
}

} // namespace avuz
