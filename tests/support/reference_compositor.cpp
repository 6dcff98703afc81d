/*
 * Composites the GIF's frames onto one canvas of 32-bit pixels and records a picture after each
 * non-empty frame. Each frame paints every index other than its transparent one at its place on
 * the screen. The canvas is then copied into a Bitmap together with the frame's played delay. Only
 * after that is the frame's disposal applied, so it changes later pictures and never this one: the
 * canvas goes back to its state before the frame, or the frame's rectangle goes back to the clear
 * value.
 */
#include "support/reference_compositor.h"

#include <cstring>

#include "gif/frame_playback.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"
#include "gif/mul_div.h"

namespace avuz::test {

namespace {

// Packs a colour as 0xAARRGGBB with alpha 255 and blue in the low byte, so on a little-endian
// machine the memcpy below lays out B, G, R, A.
std::uint32_t Opaque(TColor color) {
  return 0xFF000000u | std::uint32_t(GetBValue(color)) | std::uint32_t(GetGValue(color)) << 8 |
         std::uint32_t(GetRValue(color)) << 16;
}

} // namespace

std::vector<TComposedFrame> ReferenceComposition(TGIFImage& image, std::optional<TColor> background) {
  std::vector<TComposedFrame> frames;
  const int width = image.Width(), height = image.Height();
  if (width <= 0 || height <= 0)
    return frames;
  // Without a background the canvas starts as 0, which is transparent black.
  const std::uint32_t clear = background ? Opaque(*background) : 0;
  std::vector<std::uint32_t> canvas(std::size_t(width) * std::size_t(height), clear);
  for (int i = 0; i < image.Frames().Count(); ++i) {
    TGIFSubImage& frame = image.Frames()[i];
    if (frame.IsEmpty())
      continue;
    // The snapshot that a dcPrevious disposal restores once the picture is taken.
    const std::vector<std::uint32_t> before = canvas;
    const Palette palette = frame.FramePalette();
    const int transparent = TransparentIndexOf(frame);
    // Pixels past the screen's right or bottom edge are skipped when painting and when disposing.
    auto inside = [&](int x, int y) { return frame.Left() + x < width && frame.Top() + y < height; };
    auto at = [&](int x, int y) { return std::size_t(frame.Top() + y) * width + std::size_t(frame.Left() + x); };
    for (int y = 0; y < frame.Height(); ++y) {
      for (int x = 0; x < frame.Width(); ++x) {
        const int index = frame.Indices()[std::size_t(y) * frame.Width() + x];
        if (!inside(x, y) || index == transparent)
          continue;
        // An index beyond the frame's palette paints opaque black.
        canvas[at(x, y)] = Opaque(std::size_t(index) < palette.size() ? EntryColor(palette[std::size_t(index)]) : 0);
      }
    }
    // The delay is the shown delay in milliseconds times 100 over PlaySpeed, so a speed of 100
    // keeps it and 200 halves it.
    TComposedFrame composed{Bitmap(width, height, PixelFormat::Bits32),
                            MulDiv(ShownDelay(frame) * TGIFPainter::MillisecondsPerUnit, 100, image.PlaySpeed)};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        std::memcpy(composed.Picture.ScanLine(y) + 4 * x, &canvas[std::size_t(y) * width + x], 4);
    frames.push_back(std::move(composed));
    // A dcBackground disposal clears only the on-screen part of the frame's rectangle, back to the
    // starting clear value.
    if (PlayedDisposal(frame) == dcPrevious)
      canvas = before;
    else if (PlayedDisposal(frame) == dcBackground)
      for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
          if (inside(x, y))
            canvas[at(x, y)] = clear;
  }
  return frames;
}

} // namespace avuz::test
