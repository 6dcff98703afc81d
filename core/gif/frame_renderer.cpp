/*
 * Turns a frame's pixel indices into a cached 8-bit bitmap in one of two ways: by copying the
 * indices under the frame palette, or by Floyd–Steinberg dithering them onto the Netscape cube.
 * When a mask is pending, a 1-bit transparency mask is built alongside. RenderBitmap caches both
 * in bitmap_ and mask_. DropBitmap clears them and marks the mask pending, and TransparencyMask
 * uses that flag to render again so the mask exists. PaintFrame either draws the indices unscaled
 * onto a 32-bit canvas or draws the cached bitmap, masked or stretched, into the rectangle PlaceOn
 * scales from the logical screen.
 */
#include <algorithm>
#include <cstring>

#include "color/color_lookup.h"
#include "color/dib_access.h"
#include "color/fixed_palettes.h"
#include "color/floyd_steinberg_ditherer.h"
#include "common/gif_exception.h"
#include "gif/frame_compositor.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "gif/mul_div.h"

namespace avuz {

namespace {

constexpr const char* kRendering = "Rendering...";

// Mask bits run from the most significant bit: x = 10 sets bit 0x20 of byte 1.
void SetMaskBit(Bitmap& mask, int x, int y) {
  std::uint8_t* row = mask.ScanLine(y);
  row[x >> 3] = std::uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
}

// One row of the mask, eight pixels a byte; answers whether any is set.
bool MaskRow(std::uint8_t* row, const std::uint8_t* source, int width, std::uint8_t transparent) {
  std::uint8_t any = 0;
  for (int x = 0; x < width; x += 8) {
    std::uint8_t bits = 0;
    // When the width is not a multiple of 8, the last byte fills only its top bits: a width of 10
    // leaves the low 6 bits of byte 1 clear.
    for (int k = 0; k < std::min(8, width - x); ++k)
      bits = std::uint8_t(bits | (source[x + k] == transparent) << (7 - k));
    row[x >> 3] = bits;
    any |= bits;
  }
  return any != 0;
}

void ReportRow(TGIFImage* image, int y, int height) {
  // Progress is reported on every 32nd row as a percentage: y = 64 of a height of 200 reports 32.
  if (image && y % 32 == 0)
    image->Progress(TProgressStage::psRunning, y * 100 / height, kRendering);
}

// The logical screen size a frame is placed on; a file may declare none.
int ScreenExtent(int screen, int frameEnd) { return screen > 0 ? screen : std::max(frameEnd, 1); }

} // namespace

const Bitmap* TGIFSubImage::RenderBitmap() {
  // A cached bitmap is returned as it is, even while maskPending_ is set; TransparencyMask drops
  // it first to get the mask built.
  if (bitmap_)
    return bitmap_.get();
  if (IsEmpty())
    return nullptr;
  TGIFImage* image = Image();
  if (image)
    image->Progress(TProgressStage::psStarting, 0, kRendering);
  try {
    const bool dither = image && ShouldDither(image->PlayOptions());
    const Palette palette = FramePalette();
    // A mask needs a pending request, transparency, and a control block to name the index.
    // Clearing maskPending_ keeps TransparencyMask from rendering again.
    const bool buildMask = maskPending_ && hasTransparency_ && controlBlock_;
    maskPending_ = false;
    Bitmap mask;
    Bitmap rendered = dither ? RenderDithered(palette, buildMask, mask) : RenderPlain(palette, buildMask, mask);
    bitmap_ = std::make_unique<Bitmap>(std::move(rendered));
    // mask stays empty when no pixel held the transparent index, and mask_ is then left null.
    if (!mask.Empty())
      mask_ = std::make_unique<Bitmap>(std::move(mask));
  } catch (...) {
    // Progress is ended with 0 before the exception is passed on, so a started report is always
    // closed.
    if (image)
      image->Progress(TProgressStage::psEnding, 0, kRendering);
    throw;
  }
  if (image)
    image->Progress(TProgressStage::psEnding, 100, kRendering);
  return bitmap_.get();
}

Bitmap TGIFSubImage::RenderPlain(const Palette& palette, bool buildMask, Bitmap& mask) {
  Bitmap result;
  TDIBWriter writer(result, PixelFormat::Bits8, width_, height_, palette);
  Bitmap bits = buildMask ? Bitmap(width_, height_, PixelFormat::Bits1) : Bitmap();
  // The fallback 0 goes unused, because buildMask already requires a control block.
  const std::uint8_t transparent = controlBlock_ ? controlBlock_->TransparentIndex() : 0;
  bool masked = false;
  for (int y = 0; y < height_; ++y) {
    ReportRow(Image(), y, height_);
    const std::uint8_t* source = indices_.data() + std::size_t(y) * width_;
    // Indices are copied as they are, so pixels beyond the palette keep their value in the bitmap.
    std::memcpy(writer.Row(y), source, width_);
    if (buildMask)
      masked |= MaskRow(bits.ScanLine(y), source, width_, transparent);
  }
  writer.HandOver();
  // bits is handed over only when some row held the transparent index.
  if (masked)
    mask = std::move(bits);
  return result;
}

Bitmap TGIFSubImage::RenderDithered(const Palette& palette, bool buildMask, Bitmap& mask) {
  Bitmap result;
  TDIBWriter writer(result, PixelFormat::Bits8, width_, height_, palette);
  TNetscapeColorLookup lookup;
  TFloydSteinbergDitherer ditherer(width_, lookup);
  const TGIFColorMap& colors = EffectiveMap();
  Bitmap bits = buildMask ? Bitmap(width_, height_, PixelFormat::Bits1) : Bitmap();
  const std::uint8_t transparent = controlBlock_ ? controlBlock_->TransparentIndex() : 0;
  // Transparent pixels only show when the frame is drawn opaque: then they
  // take the cube colour nearest the transparent colour.
  std::uint8_t fill = 0;
  if (buildMask) {
    // An index beyond the map counts as black, as it does for ordinary pixels below.
    const TColor color = transparent < colors.Count() ? colors.ColorAt(transparent) : RGB(0, 0, 0);
    std::uint8_t r, g, b;
    fill = lookup.MatchColor(GetRValue(color), GetGValue(color), GetBValue(color), r, g, b);
  }
  bool masked = false;
  for (int y = 0; y < height_; ++y) {
    ReportRow(Image(), y, height_);
    const std::uint8_t* source = indices_.data() + std::size_t(y) * width_;
    std::uint8_t* row = writer.Row(y);
    if (buildMask)
      std::memset(row, fill, width_);
    // The column comes from the ditherer on each step, and the loop ends once it leaves 0 to width
    // - 1, so the ditherer decides the direction a row is walked.
    for (int x = ditherer.CurrentColumn(); x >= 0 && x < width_; x = ditherer.CurrentColumn()) {
      if (buildMask && source[x] == transparent) {
        SetMaskBit(bits, x, y);
        masked = true;
        // The ditherer still moves past a masked pixel, which keeps its prefilled colour and its
        // mask bit.
        ditherer.SkipPixel();
        continue;
      }
      const TColor color = source[x] < colors.Count() ? colors.ColorAt(source[x]) : RGB(0, 0, 0);
      std::uint8_t r, g, b;
      row[x] = ditherer.DitherPixel(GetRValue(color), GetGValue(color), GetBValue(color), r, g, b);
    }
    ditherer.EndRow();
  }
  writer.HandOver();
  if (masked)
    mask = std::move(bits);
  return result;
}

void TGIFSubImage::DropBitmap() {
  bitmap_.reset();
  mask_.reset();
  // With maskPending_ set again, the next TransparencyMask call renders anew so the mask gets
  // built.
  maskPending_ = true;
}

const Bitmap* TGIFSubImage::TransparencyMask() {
  // A frame without transparency never builds a mask, so mask_ is answered as it is, null.
  if (maskPending_ && hasTransparency_) {
    DropBitmap();
    RenderBitmap();
  }
  return mask_.get();
}

Palette TGIFSubImage::FramePalette() {
  // A rendered bitmap's colour table takes precedence over palette_ and over every table.
  if (bitmap_ && !bitmap_->ColorTable().empty())
    return bitmap_->ColorTable();
  if (!palette_.empty())
    return palette_;
  TGIFImage* image = Image();
  // Dithering wins over every table. A frame without a local map borrows the image's palette
  // without storing it in palette_, so it is fetched anew on each call.
  if (image && ShouldDither(image->PlayOptions()))
    palette_ = MakeNetscapePalette();
  else if (localMap_.Count() == 0 && image && image->GlobalMap().Count() > 0)
    return image->GetPalette();
  else if (localMap_.Count() == 0)
    // Without any colour table browsers draw every pixel black.
    palette_ = Palette(TGIFColorMap::MaxCount, PaletteEntry{0, 0, 0, kPaletteNoCollapse});
  else
    palette_ = localMap_.ToPalette();
  return palette_;
}

void TGIFSubImage::ResetFramePalette() {
  // An empty palette_ returns at once and leaves any rendered bitmap in place.
  if (palette_.empty())
    return;
  palette_.clear();
  // Only a bitmap that carries a colour table was rendered from that palette. It is dropped, and
  // the image is told it changed.
  if (bitmap_ && !bitmap_->ColorTable().empty()) {
    DropBitmap();
    if (Image())
      Image()->Changed();
  }
}

Rect TGIFSubImage::PlaceOn(const Rect& rect) const {
  const TGIFImage* image = Image();
  // With no declared screen, the frame's own far edge serves as the screen: left 10 and width 20
  // give a screen width of 30.
  const int screenWidth = ScreenExtent(image ? image->Width() : 0, left_ + width_);
  const int screenHeight = ScreenExtent(image ? image->Height() : 0, top_ + height_);
  // Each edge is scaled by rect size over screen size: left 50 on a 100-wide screen drawn into a
  // 200-wide rect starts 100 right of rect.left.
  return {rect.left + MulDiv(left_, rect.Width(), screenWidth), rect.top + MulDiv(top_, rect.Height(), screenHeight),
          rect.left + MulDiv(left_ + width_, rect.Width(), screenWidth),
          rect.top + MulDiv(top_ + height_, rect.Height(), screenHeight)};
}

bool TGIFSubImage::PaintsFromIndices(PixelFormat format, const Rect& rect) const {
  const Rect target = PlaceOn(rect);
  const TGIFImage* image = Image();
  // Only an unscaled placement onto a 32-bit or device canvas, without dithering, can be drawn
  // straight from the indices.
  return target.Width() == width_ && target.Height() == height_ &&
         (format == PixelFormat::Bits32 || format == PixelFormat::Device) &&
         !(image && ShouldDither(image->PlayOptions()));
}

void TGIFSubImage::PaintFrame(TCanvas& canvas, const Rect& rect, bool transparent) {
  if (IsEmpty())
    return;
  const Rect target = PlaceOn(rect);
  if (PaintsFromIndices(canvas.Picture.Format(), rect)) {
    // Unscaled onto true colour, as playback draws: rows straight from the
    // indices, no rendering. Alpha 0, as the raster operations leave it.
    const Rect area{std::max(target.left, 0), std::max(target.top, 0), std::min(target.right, canvas.Picture.Width()),
                    std::min(target.bottom, canvas.Picture.Height())};
    if (!area.IsEmpty())
      DrawFrameIndices(canvas.Picture, *this, target.left, target.top, area, FrameColorLookup(*this, 0),
                       transparent && hasTransparency_ && controlBlock_ ? controlBlock_->TransparentIndex() : -1);
    canvas.Changed();
    return;
  }
  // The mask is fetched only for transparent painting, and before RenderBitmap, because fetching
  // it can drop and rebuild the bitmap.
  const Bitmap* mask = transparent && hasTransparency_ ? TransparencyMask() : nullptr;
  // Asking for the mask may have rendered the frame again.
  const Bitmap* picture = RenderBitmap();
  if (mask)
    MaskedDraw(canvas.Picture, target, *picture, *mask);
  else
    StretchDraw(canvas.Picture, target, *picture);
  canvas.Changed();
}

} // namespace avuz
