/*
 * Turns an animation into screen-sized 32-bit pictures, either by running the image's painter over
 * a bitmap or by the compositor, chosen by ShouldDither on the play options. PlayThroughPainter
 * drives the painter and passes each shown picture to a callback, holding any error until the
 * painter has returned. PlayOver collects those pictures, and ComposeThroughPainter marks their
 * alpha: fully opaque over a given colour, or transparent wherever a pass over black and a pass
 * over white differ.
 */
#include "gif/animation_frames.h"

#include "gif/frame_compositor.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"

namespace avuz {

namespace {

// The callback always answers true, so the painter plays the whole pass.
std::vector<TComposedFrame> PlayOver(TGIFImage& image, TColor background) {
  std::vector<TComposedFrame> frames;
  PlayThroughPainter(image, background, [&](int, const Bitmap& picture, int wait) {
    frames.push_back({picture, wait});
    return true;
  });
  return frames;
}

// Byte 3 of each 4-byte pixel is the alpha in the blue, green, red, alpha layout.
void SetAlpha(Bitmap& picture, int x, int y, std::uint8_t alpha) { picture.ScanLine(y)[x * 4 + 3] = alpha; }

} // namespace

void PlayThroughPainter(TGIFImage& image, TColor background,
                        const std::function<bool(int, const Bitmap&, int)>& shown) {
  TCanvas canvas;
  canvas.Picture = Bitmap(image.Width(), image.Height(), PixelFormat::Bits32);
  // Pixels the painter never touches keep this colour.
  FillRect(canvas.Picture, BoundsOf(canvas.Picture), background);
  std::exception_ptr error;
  auto keptHandler = image.OnPainterError;
  // The image's handler is replaced for the pass so a failure is recorded rather than reported
  // there; the old handler is put back before either error is rethrown.
  image.OnPainterError = [&](std::exception_ptr failure) { error = failure; };
  TGIFPainter* painter =
      image.CreatePainter(nullptr, canvas, poAnimate | poTransparent, BoundsOf(canvas.Picture));
  // What the handler throws must not unwind through the painter.
  std::exception_ptr handlerError;
  // With no painter, no picture is passed on and only a recorded error can be thrown.
  if (painter) {
    painter->OnFrameShown = [&](TGIFPainter& sender, int frame, int wait) {
      // After shown has thrown, later frames are ignored while Stop takes effect.
      if (handlerError)
        return;
      try {
        if (!shown(frame, canvas.Picture, wait))
          sender.Stop();
      } catch (...) {
        handlerError = std::current_exception();
        sender.Stop();
      }
    };
    painter->Execute();
  }
  image.OnPainterError = keptHandler;
  // An exception from shown is thrown in preference to a rendering error; only one reaches the
  // caller.
  if (handlerError)
    std::rethrow_exception(handlerError);
  if (error)
    std::rethrow_exception(error);
}

std::vector<TComposedFrame> ComposeThroughPainter(TGIFImage& image, std::optional<TColor> background) {
  // With a colour, every pixel is made opaque, including those where the colour shows through.
  if (background) {
    std::vector<TComposedFrame> frames = PlayOver(image, *background);
    for (TComposedFrame& frame : frames)
      for (int y = 0; y < frame.Picture.Height(); ++y)
        for (int x = 0; x < frame.Picture.Width(); ++x)
          SetAlpha(frame.Picture, x, y, 255);
    return frames;
  }
  // Every painted pixel is opaque, so what differs over black and over
  // white is where the background shows.
  std::vector<TComposedFrame> overBlack = PlayOver(image, RGB(0, 0, 0));
  const std::vector<TComposedFrame> overWhite = PlayOver(image, RGB(255, 255, 255));
  for (std::size_t i = 0; i < overBlack.size(); ++i) {
    Bitmap& picture = overBlack[i].Picture;
    const Bitmap& other = overWhite[i].Picture;
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) {
        // A pixel never painted reads black in one pass and white in the other, so it becomes zero
        // with alpha 0; one painted alike in both keeps its colour with alpha 255.
        const bool shown = picture.Pixel(x, y) == other.Pixel(x, y);
        if (!shown)
          picture.SetRawPixel(x, y, 0);
        SetAlpha(picture, x, y, shown ? 255 : 0);
      }
    }
  }
  return overBlack;
}

void PlayAnimationFrames(TGIFImage& image, TColor background,
                         const std::function<bool(int, const Bitmap&, int)>& shown) {
  if (ShouldDither(image.PlayOptions()))
    PlayThroughPainter(image, background, shown);
  else
    CompositeAnimationFrames(image, background, shown);
}

void ComposeAnimationFrames(TGIFImage& image, std::optional<TColor> background,
                            const std::function<bool(int, const Bitmap&, int)>& shown) {
  // The compositor already reports the index of each frame it draws.
  if (!ShouldDither(image.PlayOptions())) {
    CompositeAnimationFrames(image, background, shown);
    return;
  }
  // The painter does not say which frame each picture shows: count the
  // frames it passes over.
  int frame = 0;
  for (const TComposedFrame& composed : ComposeThroughPainter(image, background)) {
    // Example: if frame 1 is empty, the second picture is given index 2.
    while (image.Frames()[frame].IsEmpty())
      ++frame;
    if (!shown(frame++, composed.Picture, composed.DelayMilliseconds))
      return;
  }
}

// The same route choice as above, with the pictures gathered into a vector.
std::vector<TComposedFrame> ComposeAnimationFrames(TGIFImage& image, std::optional<TColor> background) {
  if (ShouldDither(image.PlayOptions()))
    return ComposeThroughPainter(image, background);
  std::vector<TComposedFrame> frames;
  CompositeAnimationFrames(image, background, [&](int, const Bitmap& picture, int delay) {
    frames.push_back({picture, delay});
    return true;
  });
  return frames;
}

} // namespace avuz
