#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "gif/gif_types.h"
#include "gif/play_options.h"
#include "raster/bitmap.h"
#include "raster/canvas.h"

namespace avuz {

class TGIFImage;

// Plays a document onto a canvas: waits out each frame's delay, composites
// the frame over what is shown according to the disposal of the frame
// before it, and follows the looping block. A threaded painter works on its
// own thread and hands every drawing step and event to the UI thread.
class TGIFPainter {
public:
  // A hundredth of a second, as a browser waits it.
  static constexpr int MillisecondsPerUnit = 10;

  // Playing a long animation must not keep a rendering of every frame:
  // the renderings of the frames drawn last are kept up to this many bytes.
  static inline std::size_t RenderedBytesKept = std::size_t(64) << 20;

  TGIFPainter(const TGIFPainter&) = delete;
  TGIFPainter& operator=(const TGIFPainter&) = delete;

  TGIFImage* Image() const { return image_; }
  // The frame about to be drawn during OnFramePaint; -1 during OnPlayEnd.
  int CurrentFrame() const { return currentFrame_; }
  TPlayOptions Options() const { return options_; }
  bool Threaded() const { return options_ & poThreaded; }
  bool Started() const { return started_; }
  bool StopRequested() const { return stop_; }

  // Asks the painter to stop and wakes it from a wait at once.
  void Stop();
  // Starts a threaded painter.
  void Resume();
  // Runs a painter that is not threaded on the calling thread, without
  // waiting out delays, then frees it.
  void Execute();

  // Told after each drawing step with the frame shown and how many
  // milliseconds the painter waits before the next one.
  std::function<void(TGIFPainter& sender, int frame, int waitMilliseconds)> OnFrameShown;

private:
  friend class TGIFImage;
  TGIFPainter(TGIFImage& image, TGIFPainter** slot, TCanvas& canvas, TPlayOptions options, const Rect& rect);
  ~TGIFPainter();

  void Run();
  void PlayOnce();
  bool WaitFor(int milliseconds);
  bool OnUiThread(const std::function<void()>& call);
  void FireFramePaint();
  void FirePlayEnd();
  void DrawPlain();
  void DrawComposite();
  // The next drawing step can paint the frame without a rendering.
  bool DrawsFromIndices(const TGIFSubImage& frame) const;
  void Terminate();
  // Keeps the renderings of the frames drawn last, up to RenderedBytesKept;
  // older ones are dropped and rendered again when their turn comes.
  void KeepRendered(int frame);

  TGIFImage* image_;
  TGIFPainter** slot_;
  TCanvas& canvas_;
  // As at the start: the canvas is the UI thread's to change.
  const PixelFormat canvasFormat_;
  Rect rect_;
  TPlayOptions options_;
  int speed_;
  std::atomic<int> currentFrame_{-1};
  TDisposalCode disposal_ = dcKeep;
  TDisposalCode previousDisposal_ = dcKeep;
  std::unique_ptr<Bitmap> composition_;
  std::unique_ptr<Bitmap> frameBuffer_;
  std::unique_ptr<Bitmap> background_;
  TColor backgroundColor_ = 0;
  std::atomic<bool> started_{false};
  std::atomic<bool> stop_{false};
  std::exception_ptr keptError_;
  std::function<void(TGIFPainter&)> onFramePaint_;
  std::function<void(TGIFPainter&)> onPlayEnd_;
  std::deque<int> rendered_;
  std::size_t renderedBytes_ = 0;

  std::mutex wakeMutex_;
  std::condition_variable wakeEvent_;
  bool wakeSignalled_ = false;
  std::thread thread_;
};

} // namespace avuz
