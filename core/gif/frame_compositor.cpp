/*
 * Composites animation frames onto a 32-bit canvas straight from their colour indices, without the
 * painter. A frame's palette becomes a 256-entry lookup of canvas values, and rows are drawn eight
 * indices at a time, with the transparent index found by a byte-wise equality mask.
 * TFrameCompositor applies the previous frame's disposal before drawing the next, keeping the
 * pixels under a frame that restores the previous picture. CompositeAnimationFrames feeds it each
 * non-empty frame and hands the canvas, with the delay scaled by the play speed, to a callback.
 */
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

// Blue sits in the low byte and alpha in the high byte; RGB(255, 0, 0) with alpha 255 gives
// 0xFFFF0000.
std::uint32_t CanvasValue(TColor color, std::uint8_t alpha) {
  return std::uint32_t(alpha) << 24 | std::uint32_t(GetBValue(color)) | std::uint32_t(GetGValue(color)) << 8 |
         std::uint32_t(GetRValue(color)) << 16;
}

std::uint32_t* CanvasRow(Bitmap& canvas, int y) { return reinterpret_cast<std::uint32_t*>(canvas.ScanLine(y)); }

using Span = Rect;

// Spans are half-open: the right column and the bottom row are excluded.
void FillSpan(Bitmap& canvas, const Span& area, std::uint32_t value) {
  for (int y = area.top; y < area.bottom; ++y)
    std::fill_n(CanvasRow(canvas, y) + area.left, area.right - area.left, value);
}

// The canvas under the frame before it is drawn, for a frame that restores
// the previous picture.
void CopySpan(const Bitmap& canvas, const Span& area, std::vector<std::uint32_t>& kept) {
  const std::size_t width = std::size_t(area.right - area.left);
  // kept holds the rows packed one after another, width values each.
  kept.resize(width * std::size_t(area.bottom - area.top));
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(kept.data() + std::size_t(y - area.top) * width,
                reinterpret_cast<const std::uint32_t*>(canvas.ScanLine(y)) + area.left, width * 4);
}

// area must be the span kept was copied from; Draw keeps it in disposedArea_.
void RestoreSpan(Bitmap& canvas, const Span& area, const std::vector<std::uint32_t>& kept) {
  const std::size_t width = std::size_t(area.right - area.left);
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(CanvasRow(canvas, y) + area.left, kept.data() + std::size_t(y - area.top) * width, width * 4);
}

constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;

// The top bit of each byte of word that equals value, exactly (no carries
// between bytes).
std::uint64_t BytesEqualTo(std::uint64_t word, std::uint8_t value) {
  // A byte of x is zero exactly where word's byte equals value.
  const std::uint64_t x = word ^ (kEveryByte * value);
  // Adding 0x7F to the low seven bits sets a byte's top bit unless those bits are zero, and or-ing
  // x adds any top bit already set, so only zero bytes end with it clear. No sum exceeds 0xFE, so
  // nothing carries between bytes. With value 5, a byte 5 gives 0x80 and a byte 6 gives 0x00.
  return ~(((x & kLowBits) + kLowBits) | x | kLowBits);
}

void DrawOpaqueRow(std::uint32_t* target, const std::uint8_t* source, int width, const TFrameColorLookup& lookup) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    std::uint64_t word;
    // memcpy reads eight indices with no alignment requirement; the low byte is used first and
    // then shifted away.
    std::memcpy(&word, source + x, sizeof word);
    for (int k = 0; k < 8; ++k, word >>= 8)
      target[x + k] = lookup[word & 0xFF];
  }
  for (; x < width; ++x)
    target[x] = lookup[source[x]];
}

// Eight pixels at a time: runs of transparency are skipped whole, opaque
// runs written whole, and mixed groups without a branch per pixel (dithered
// frames scatter transparent pixels where a branch would mispredict).
void DrawTransparentRow(std::uint32_t* target, const std::uint8_t* source, int width,
                        const TFrameColorLookup& lookup, std::uint8_t skip) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    std::uint64_t word;
    std::memcpy(&word, source + x, sizeof word);
    // hits holds 0x80 in the byte of each transparent index.
    const std::uint64_t hits = BytesEqualTo(word, skip);
    if (hits == 0) {
      for (int k = 0; k < 8; ++k, word >>= 8)
        target[x + k] = lookup[word & 0xFF];
    } else if (hits != kEveryByte * 0x80) {
      for (int k = 0; k < 8; ++k, word >>= 8) {
        // keep is all ones when bit 8k+7 of hits is set, which leaves the canvas pixel; it is zero
        // otherwise, which writes the lookup value.
        const std::uint32_t keep = 0u - std::uint32_t(hits >> (8 * k + 7) & 1);
        target[x + k] = (lookup[word & 0xFF] & ~keep) | (target[x + k] & keep);
      }
    }
  }
  // The last width % 8 pixels are handled one at a time.
  for (; x < width; ++x)
    if (source[x] != skip)
      target[x] = lookup[source[x]];
}

} // namespace

Palette FrameColors(TGIFSubImage& frame) {
  const TGIFImage* image = frame.Image();
  // Dithered playback draws with the frame's effective map; otherwise, and for a frame without an
  // image, it uses FramePalette.
  return image && ShouldDither(image->PlayOptions()) ? frame.EffectiveMap().ToPalette() : frame.FramePalette();
}

TFrameColorLookup FrameColorLookup(TGIFSubImage& frame, std::uint8_t alpha) {
  TFrameColorLookup lookup;
  // Indices past the palette map to black at this alpha rather than an undefined value.
  lookup.fill(std::uint32_t(alpha) << 24);
  const Palette palette = FrameColors(frame);
  // Palette entries beyond 256 are ignored.
  for (std::size_t i = 0; i < std::min<std::size_t>(palette.size(), lookup.size()); ++i)
    lookup[i] = CanvasValue(EntryColor(palette[i]), alpha);
  return lookup;
}

void DrawFrameIndices(Bitmap& canvas, const TGIFSubImage& frame, int left, int top, const Rect& area,
                      const TFrameColorLookup& lookup, int transparent) {
  const int width = area.right - area.left;
  for (int y = area.top; y < area.bottom; ++y) {
    // area is in canvas coordinates; subtracting the frame's left and top locates the index row. A
    // frame at (10, 5) drawn from canvas row 7 reads row 2, offset area.left - 10.
    const std::uint8_t* source =
        frame.Indices() + std::size_t(y - top) * std::size_t(frame.Width()) + std::size_t(area.left - left);
    std::uint32_t* target = CanvasRow(canvas, y) + area.left;
    // A negative transparent index means every pixel is drawn.
    if (transparent < 0)
      DrawOpaqueRow(target, source, width, lookup);
    else
      DrawTransparentRow(target, source, width, lookup, std::uint8_t(transparent));
  }
}

TFrameCompositor::TFrameCompositor(int width, int height, std::optional<TColor> background)
    : canvas_(width, height, PixelFormat::Bits32), clear_(background ? CanvasValue(*background, 0xFF) : 0) {
  if (clear_ != 0) // a new bitmap is cleared to zero already
    FillSpan(canvas_, {0, 0, width, height}, clear_);
}

void TFrameCompositor::Draw(TGIFSubImage& frame) {
  // The previous frame's disposal is applied before this frame is drawn, then cleared, so a frame
  // skipped below does not apply it again.
  if (disposal_ == dcBackground)
    FillSpan(canvas_, disposedArea_, clear_);
  else if (disposal_ == dcPrevious)
    RestoreSpan(canvas_, disposedArea_, kept_);
  disposal_ = dcNone;
  // The area is clipped to the canvas's right and bottom edges.
  const Span area{frame.Left(), frame.Top(), std::min(frame.Left() + frame.Width(), canvas_.Width()),
                  std::min(frame.Top() + frame.Height(), canvas_.Height())};
  // A frame with nothing on the canvas leaves no disposal pending.
  if (area.IsEmpty())
    return;
  const TDisposalCode disposal = PlayedDisposal(frame);
  // The pixels under the frame are kept before drawing, for RestoreSpan when the next frame comes.
  if (disposal == dcPrevious)
    CopySpan(canvas_, area, kept_);
  DrawFrameIndices(canvas_, frame, frame.Left(), frame.Top(), area, FrameColorLookup(frame, 0xFF),
                   TransparentIndexOf(frame));
  disposedArea_ = area;
  disposal_ = disposal;
}

void CompositeAnimationFrames(TGIFImage& image, std::optional<TColor> background,
                              const std::function<bool(int, const Bitmap&, int)>& shown) {
  const int width = image.Width(), height = image.Height();
  // Nothing is shown for an empty image or a screen without area.
  if (image.IsEmpty() || width <= 0 || height <= 0)
    return;
  TFrameCompositor compositor(width, height, background);
  for (int i = 0; i < image.Frames().Count(); ++i) {
    TGIFSubImage& frame = image.Frames()[i];
    if (frame.IsEmpty())
      continue;
    compositor.Draw(frame);
    // Scaled by 100 / PlaySpeed: at PlaySpeed 100 the delay is unchanged, and at 200 it is halved.
    const int delay = MulDiv(ShownDelay(frame) * TGIFPainter::MillisecondsPerUnit, 100, image.PlaySpeed);
    // i counts empty frames too, so the index matches the frame's place in the image.
    if (!shown(i, compositor.Canvas(), delay))
      return;
  }
}

} // namespace avuz
