// The pace playback keeps: one pass of an animation is played by the
// painter without its waits, onto a canvas of the screen's size as the
// preview draws, and the time each step takes is printed with the frames a
// second it leaves at the animation's own delays (the painter takes half of
// a step's overrun off the next wait). Beside it, what rendering every frame
// to an 8-bit bitmap with its mask costs, measured in the same run.
//
//   bench_playback_pace [FILE.gif]
// Without a file: 100 frames of 1920 x 1080 at 25 frames a second.
#include <chrono>
#include <cstdio>

#include "bench_animations.h"
#include "gif/frame_playback.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"

namespace {

using namespace avuz;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
  std::unique_ptr<TGIFImage> image;
  if (argc > 1) {
    image = std::make_unique<TGIFImage>();
    image->LoadFromFile(argv[1]);
  } else {
    image = bench::StripedAnimation(1920, 1080, 100, 8, 4);
  }
  const int frames = image->Frames().Count();
  double delays = 0;
  for (const auto& frame : image->Frames())
    delays += ShownDelay(*frame) * TGIFPainter::MillisecondsPerUnit;
  std::printf("%d x %d, %d frames, %.1f frames a second as stored\n", image->Width(), image->Height(), frames,
              1000.0 * frames / delays);

  TCanvas canvas;
  canvas.Picture = Bitmap(image->Width(), image->Height(), PixelFormat::Device);
  TGIFPainter* painter =
      image->CreatePainter(nullptr, canvas, poAnimate | poTransparent, BoundsOf(canvas.Picture));
  const Clock::time_point start = Clock::now();
  painter->Execute();
  const double step = MillisecondsSince(start) / frames;
  std::printf("%-34s %7.2f ms a step, %5.1f frames a second\n", "playing", step,
              1000.0 * frames / (delays + frames * step / 2));

  for (const auto& frame : image->Frames())
    frame->DropBitmap();
  const Clock::time_point renderStart = Clock::now();
  for (const auto& frame : image->Frames())
    frame->RenderBitmap();
  std::printf("%-34s %7.2f ms a frame\n", "rendering 8 bits with the mask", MillisecondsSince(renderStart) / frames);
  return 0;
}
