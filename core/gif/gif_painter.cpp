/*
 * Plays a document onto a canvas one frame at a time. Run repeats PlayOnce, which walks the
 * frames, waits out each delay with WaitFor and hands every drawing step and event to OnUiThread.
 * DrawComposite keeps a composition buffer so that each frame's disposal can be applied before the
 * next frame. A threaded painter runs Run on its own thread and posts Terminate to the UI queue;
 * Execute runs Run and Terminate on the calling thread. Terminate unlinks the painter from the
 * document under its painters lock, reports any kept error, then deletes the painter.
 */
#include "gif/gif_painter.h"

#include <algorithm>
#include <chrono>

#include "common/main_thread_queue.h"
#include "gif/animation_edits.h"
#include "gif/frame_playback.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_image.h"
#include "gif/mul_div.h"

namespace avuz {

namespace {

// A steady clock, so changes to the wall clock do not stretch or cut frame delays.
std::int64_t NowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TGIFPainter::TGIFPainter(TGIFImage& image, TGIFPainter** slot, TCanvas& canvas, TPlayOptions options,
                         const Rect& rect)
    : image_(&image), slot_(slot), canvas_(canvas), canvasFormat_(canvas.Picture.Format()), rect_(rect), options_(options), speed_(image.PlaySpeed) {}

TGIFPainter::~TGIFPainter() {
  if (thread_.joinable())
    thread_.join();
}

void TGIFPainter::Stop() {
  stop_ = true;
  {
    std::lock_guard lock(wakeMutex_);
    // Set under the mutex, so a WaitFor that starts after Stop finds the predicate true and
    // returns at once.
    wakeSignalled_ = true;
  }
  wakeEvent_.notify_all();
  MainThreadQueue::Instance().NotifyStop();
}

void TGIFPainter::Resume() {
  // Returns early once a thread exists, so a second Resume starts no second thread.
  if (!Threaded() || thread_.joinable())
    return;
  thread_ = std::thread([this] {
    Run();
    // Unlinking and freeing happen on the UI thread once this thread ends.
    MainThreadQueue::Instance().Post([this] { Terminate(); });
  });
}

void TGIFPainter::Execute() {
  Run();
  Terminate();
}

void TGIFPainter::Terminate() {
  // Joins before the delete, so the thread never outlives the painter its lambda captured.
  if (thread_.joinable())
    thread_.join();
  if (TGIFImage* image = image_) {
    std::lock_guard lock(image->paintersLock_);
    // Clears the caller's slot only while it still points here, so a slot already reused for a
    // newer painter is left alone.
    if (slot_ && *slot_ == this)
      *slot_ = nullptr;
    std::erase(image->painters_, this);
    image_ = nullptr;
    if (keptError_ && image->OnPainterError)
      image->OnPainterError(keptError_);
  }
  delete this;
}

bool TGIFPainter::WaitFor(int milliseconds) {
  // Without a thread there is no waiting, so Execute plays every frame back to back.
  if (!Threaded()) {
    return false;
  }
  std::unique_lock lock(wakeMutex_);
  const bool woken = wakeEvent_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return wakeSignalled_; });
  // Clears the signal it consumed. Answers true when woken early rather than timed out.
  wakeSignalled_ = false;
  return woken;
}

bool TGIFPainter::OnUiThread(const std::function<void()>& call) {
  if (!Threaded()) {
    if (stop_)
      return false;
    call();
    return true;
  }
  return MainThreadQueue::Instance().CallSync(call, stop_);
}

void TGIFPainter::FireFramePaint() {
  if (onFramePaint_)
    OnUiThread([this] { onFramePaint_(*this); });
}

void TGIFPainter::FirePlayEnd() {
  if (onPlayEnd_)
    OnUiThread([this] { onPlayEnd_(*this); });
}

void TGIFPainter::Run() {
  try {
    bool restart = true;
    while (restart && !stop_) {
      restart = false;
      PlayOnce();
    }
    // Set before FirePlayEnd, so CurrentFrame reads -1 during OnPlayEnd.
    currentFrame_ = -1;
    FirePlayEnd();
  } catch (...) {
    // Any failure stops the painter; Terminate hands the kept error to OnPainterError.
    stop_ = true;
    keptError_ = std::current_exception();
  }
}

void TGIFPainter::PlayOnce() {
  currentFrame_ = 0;
  started_ = false;
  // One pass, until a looping block sets the count.
  int loopsLeft = 1;
  int restartFrame = 0;
  bool loopSeen = false;
  int delay = 0;
  previousDisposal_ = dcKeep;
  std::int64_t lastTime = NowMilliseconds();
  std::int64_t delayUsed = 0;
  const int frameCount = image_->Frames().Count();

  while (loopsLeft != 0 && !stop_) {
    currentFrame_ = restartFrame;
    bool shown = false;
    while (currentFrame_ < frameCount && !stop_) {
      TGIFSubImage& frame = image_->Frames()[currentFrame_];
      // Blocks without a picture after them are no frame to a browser.
      if (frame.IsEmpty()) {
        ++currentFrame_;
        continue;
      }
      shown = true;
      // delay holds the previous frame's delay, so the first frame is drawn without waiting.
      if (delay > 0) {
        if (!DrawsFromIndices(frame))
          frame.RenderBitmap();
        const std::int64_t now = NowMilliseconds();
        // Half of the time the last step ran over is taken off this wait.
        const std::int64_t overrun = (now - lastTime - delayUsed) / 2;
        const int wait = MulDiv(int(delay * MillisecondsPerUnit - overrun), 100, speed_);
        delayUsed = wait;
        lastTime = now;
        if (wait > 0 && WaitFor(wait)) {
          // Woken early: the timing restarts, so the interrupted wait is not counted as an
          // overrun.
          delayUsed = 0;
          lastTime = NowMilliseconds();
        }
      } else {
        std::this_thread::yield();
      }
      if (stop_)
        break;
      FireFramePaint();
      if (stop_)
        break;

      if (const TGIFAppExtNSLoop* loop = loopSeen ? nullptr : LoopBlock(frame)) {
        loopSeen = true;
        // A count of n repeats the animation n times after the first pass.
        loopsLeft = loop->RepeatCount() == 0 ? -1 : loop->RepeatCount() + 1;
        // Later passes start at the frame that carried the looping block.
        restartFrame = currentFrame_;
      }
      disposal_ = PlayedDisposal(frame);
      // The canvas belongs to the UI thread, so drawing and the rendering cache run there.
      OnUiThread([this] {
        if (composition_)
          DrawComposite();
        else
          DrawPlain();
        KeepRendered(currentFrame_);
      });
      // Updated only after drawing, because DrawComposite compares the two.
      previousDisposal_ = disposal_;
      if (stop_)
        break;
      delay = ShownDelay(frame);
      if (OnFrameShown)
        OnFrameShown(*this, currentFrame_, MulDiv(delay * MillisecondsPerUnit, 100, speed_));
      ++currentFrame_;
      if (!(options_ & poAnimate))
        break;
    }
    if (loopsLeft > 0)
      --loopsLeft;
    // Also ends after a pass that showed no frame, so a document of empty blocks cannot spin
    // forever.
    if (!((options_ & poAnimate) && (options_ & poLoop)) || !shown)
      break;
  }
  // The last frame stays its time, as in a browser, before the end is told:
  // whoever hears of the end may take the picture away.
  if ((options_ & poAnimate) && delay > 0 && !stop_)
    WaitFor(MulDiv(delay * MillisecondsPerUnit, 100, speed_));
}

namespace {

// The 8-bit rendering and its 1-bit mask.
std::size_t RenderedBytes(const TGIFSubImage& frame) {
  const std::size_t pixels = std::size_t(frame.Width()) * std::size_t(frame.Height());
  // A 100x50 frame counts 5000 + 625 = 5625 bytes.
  return pixels + pixels / 8;
}

} // namespace

bool TGIFPainter::DrawsFromIndices(const TGIFSubImage& frame) const {
  return frame.PaintsFromIndices(canvasFormat_, rect_) &&
         (!composition_ || frame.PaintsFromIndices(composition_->Format(), {0, 0, rect_.Width(), rect_.Height()}));
}

void TGIFPainter::KeepRendered(int frame) {
  if (!image_->Frames()[frame].HasRenderedBitmap())
    return;
  if (auto it = std::find(rendered_.begin(), rendered_.end(), frame); it != rendered_.end())
    rendered_.erase(it);
  else
    renderedBytes_ += RenderedBytes(image_->Frames()[frame]);
  rendered_.push_back(frame);
  // Always keeps the newest rendering, even one larger than the limit.
  while (renderedBytes_ > RenderedBytesKept && rendered_.size() > 1) {
    TGIFSubImage& oldest = image_->Frames()[rendered_.front()];
    // Clamped so the total cannot wrap below zero if a frame's size changed after it was counted.
    renderedBytes_ -= std::min(renderedBytes_, RenderedBytes(oldest));
    oldest.DropBitmap();
    rendered_.pop_front();
  }
}

void TGIFPainter::DrawPlain() {
  image_->Frames()[currentFrame_].PaintFrame(canvas_, rect_, options_ & poTransparent);
  started_ = true;
}

void TGIFPainter::DrawComposite() {
  TGIFSubImage& frame = image_->Frames()[currentFrame_];
  const Rect full{0, 0, rect_.Width(), rect_.Height()};
  TCanvas buffer;
  Bitmap* target = composition_.get();
  if (disposal_ == dcPrevious) {
    // The composition was not changed by the previous frame, so this frame is painted onto the
    // canvas alone and the composition stays as it was before it.
    if (previousDisposal_ == dcNone || previousDisposal_ == dcKeep) {
      // The composition buffer keeps the picture from before this frame.
      frame.PaintFrame(canvas_, rect_, options_ & poTransparent);
      started_ = true;
      return;
    }
    *frameBuffer_ = *composition_;
    target = frameBuffer_.get();
  }
  // Moved into a temporary canvas for painting and then moved back, which avoids copying the
  // bitmap.
  buffer.Picture = std::move(*target);
  frame.PaintFrame(buffer, full, options_ & poTransparent);
  *target = std::move(buffer.Picture);
  CopyRect(canvas_.Picture, rect_, *target, full);
  canvas_.Changed();
  if (disposal_ == dcBackground) {
    const int screenWidth = std::max(image_->Width(), 1), screenHeight = std::max(image_->Height(), 1);
    // Maps screen coordinates onto the drawing rect. For a screen 200 wide and a rect 100 wide, a
    // frame at left 50 and width 40 clears 25..45.
    const Rect area{MulDiv(frame.Left(), full.Width(), screenWidth), MulDiv(frame.Top(), full.Height(), screenHeight),
                    MulDiv(frame.Left() + frame.Width(), full.Width(), screenWidth),
                    MulDiv(frame.Top() + frame.Height(), full.Height(), screenHeight)};
    if ((options_ & poTransparent) && background_)
      CopyRect(*composition_, area, *background_, area);
    else
      FillRect(*composition_, area, backgroundColor_);
  }
  started_ = true;
}

} // namespace avuz
