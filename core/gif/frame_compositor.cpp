#include "gif/frame_compositor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "gif/frame_playback.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"
#include "gif/mul_div.h"

namespace avuz {

namespace {

std::uint32_t CanvasValue(TColor color, std::uint8_t alpha) {
  return std::uint32_t(alpha) << 24 | std::uint32_t(GetBValue(color)) | std::uint32_t(GetGValue(color)) << 8 |
         std::uint32_t(GetRValue(color)) << 16;
}

std::uint32_t* CanvasRow(Bitmap& canvas, int y) { return reinterpret_cast<std::uint32_t*>(canvas.ScanLine(y)); }

using Span = Rect;

void FillSpan(Bitmap& canvas, const Span& area, std::uint32_t value) {
  for (int y = area.top; y < area.bottom; ++y)
    std::fill_n(CanvasRow(canvas, y) + area.left, area.right - area.left, value);
}

// The canvas under the frame before it is drawn, for a frame that restores
// the previous picture.
void CopySpan(const Bitmap& canvas, const Span& area, std::vector<std::uint32_t>& kept) {
  const std::size_t width = std::size_t(area.right - area.left);
  kept.resize(width * std::size_t(area.bottom - area.top));
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(kept.data() + std::size_t(y - area.top) * width,
                reinterpret_cast<const std::uint32_t*>(canvas.ScanLine(y)) + area.left, width * 4);
}

void RestoreSpan(Bitmap& canvas, const Span& area, const std::vector<std::uint32_t>& kept) {
  const std::size_t width = std::size_t(area.right - area.left);
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(CanvasRow(canvas, y) + area.left, kept.data() + std::size_t(y - area.top) * width, width * 4);
}

} // namespace

TFrameColorLookup FrameColorLookup(TGIFSubImage& frame, std::uint8_t alpha) {
  TFrameColorLookup lookup;
  lookup.fill(std::uint32_t(alpha) << 24);
  const Palette palette = frame.FramePalette();
  for (std::size_t i = 0; i < std::min<std::size_t>(palette.size(), lookup.size()); ++i)
    lookup[i] = CanvasValue(EntryColor(palette[i]), alpha);
  return lookup;
}

void DrawFrameIndices(Bitmap& canvas, const TGIFSubImage& frame, int left, int top, const Rect& area,
                      const TFrameColorLookup& lookup, int transparent) {
  const int width = area.right - area.left;
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* source =
        frame.Indices() + std::size_t(y - top) * std::size_t(frame.Width()) + std::size_t(area.left - left);
    std::uint32_t* target = CanvasRow(canvas, y) + area.left;
    if (transparent < 0) {
      for (int x = 0; x < width; ++x)
        target[x] = lookup[source[x]];
      continue;
    }
    const auto skip = std::uint8_t(transparent);
    for (int x = 0; x < width; ++x)
      if (source[x] != skip)
        target[x] = lookup[source[x]];
  }
}

void CompositeAnimationFrames(TGIFImage& image, std::optional<TColor> background,
                              const std::function<bool(int, const Bitmap&, int)>& shown) {
  const int width = image.Width(), height = image.Height();
  if (image.IsEmpty() || width <= 0 || height <= 0)
    return;
  const std::uint32_t clear = background ? CanvasValue(*background, 0xFF) : 0;
  Bitmap canvas(width, height, PixelFormat::Bits32);
  FillSpan(canvas, {0, 0, width, height}, clear);
  std::vector<std::uint32_t> kept;
  for (int i = 0; i < image.Frames().Count(); ++i) {
    TGIFSubImage& frame = image.Frames()[i];
    if (frame.IsEmpty())
      continue;
    const Span area{frame.Left(), frame.Top(), std::min(frame.Left() + frame.Width(), width),
                    std::min(frame.Top() + frame.Height(), height)};
    const TDisposalCode disposal = PlayedDisposal(frame);
    if (!area.IsEmpty()) {
      if (disposal == dcPrevious)
        CopySpan(canvas, area, kept);
      DrawFrameIndices(canvas, frame, frame.Left(), frame.Top(), area, FrameColorLookup(frame, 0xFF),
                       TransparentIndexOf(frame));
    }
    const int delay = MulDiv(ShownDelay(frame) * TGIFPainter::MillisecondsPerUnit, 100, image.PlaySpeed);
    if (!shown(i, canvas, delay))
      return;
    if (area.IsEmpty())
      continue;
    if (disposal == dcBackground)
      FillSpan(canvas, area, clear);
    else if (disposal == dcPrevious)
      RestoreSpan(canvas, area, kept);
  }
}

} // namespace avuz
