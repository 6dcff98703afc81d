/*
 * Implements clipping, nearest-pixel scaling and copying between Bitmaps. ForEachMappedPixel walks
 * the clipped target rectangle and maps each pixel back to a source pixel. The public operations
 * plug in a per-pixel action. It copies stored values when both bitmaps share format and table, or
 * goes through colours otherwise. CopyRect first tries CopyRows, a row-by-row memory copy for
 * unscaled copies.
 */
#include "raster/canvas.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace avuz {

namespace {

// The result may be empty or inverted; callers test IsEmpty or let their loops run zero times.
Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// Source coordinate sampled for target coordinate t of a span mapping
// [targetStart, targetStart + targetLength) onto [sourceStart, ...).
int SampleAt(int t, int targetStart, int targetLength, int sourceStart, int sourceLength) {
  // The 64-bit product avoids overflow. Example: target length 4 mapped onto source length 2 sends
  // offsets 0 to 3 to 0, 0, 1, 1.
  return sourceStart + int((long long)(t - targetStart) * sourceLength / targetLength);
}

// Calls draw(tx, ty, sx, sy) for every target pixel inside the target that
// samples a source pixel inside the source.
template <typename Draw>
void ForEachMappedPixel(const Bitmap& target, const Rect& targetArea, const Bitmap& source,
                        const Rect& sourceArea, Draw draw) {
  if (targetArea.IsEmpty() || sourceArea.IsEmpty())
    return;
  // Only target pixels are clipped here; source coordinates are checked one by one, since
  // sourceArea may reach outside the source.
  const Rect clip = Intersect(targetArea, BoundsOf(target));
  for (int ty = clip.top; ty < clip.bottom; ++ty) {
    const int sy = SampleAt(ty, targetArea.top, targetArea.Height(), sourceArea.top, sourceArea.Height());
    if (sy < 0 || sy >= source.Height())
      continue;
    for (int tx = clip.left; tx < clip.right; ++tx) {
      const int sx = SampleAt(tx, targetArea.left, targetArea.Width(), sourceArea.left, sourceArea.Width());
      if (sx >= 0 && sx < source.Width())
        draw(tx, ty, sx, sy);
    }
  }
}

bool SameStorage(const Bitmap& target, const Bitmap& source) {
  if (target.Format() != source.Format())
    return false;
  // Indices mean the same colours only under identical tables.
  return !IsIndexed(source.Format()) || target.ColorTable() == source.ColorTable();
}

// Unscaled copy between bitmaps of one byte-aligned storage: whole rows of
// memory. False when this shortcut does not apply.
bool CopyRows(Bitmap& target, const Rect& targetArea, const Bitmap& source, const Rect& sourceArea) {
  const int bytesPerPixel = BitsPerPixel(source.Format()) / 8;
  if (!SameStorage(target, source) || bytesPerPixel == 0 || targetArea.Width() != sourceArea.Width() ||
      targetArea.Height() != sourceArea.Height())
    return false;
  const int dx = sourceArea.left - targetArea.left;
  const int dy = sourceArea.top - targetArea.top;
  // The source's bounds in target coordinates, so the clip also keeps reads inside the source.
  const Rect sourceInTarget = {-dx, -dy, source.Width() - dx, source.Height() - dy};
  const Rect clip = Intersect(Intersect(targetArea, BoundsOf(target)), sourceInTarget);
  // max(0, ...) keeps an empty horizontal clip from turning into a huge size_t count.
  for (int y = clip.top; y < clip.bottom; ++y)
    std::memmove(target.ScanLine(y) + std::size_t(clip.left) * bytesPerPixel,
                 source.ScanLine(y + dy) + std::size_t(clip.left + dx) * bytesPerPixel,
                 std::size_t(std::max(0, clip.Width())) * bytesPerPixel);
  return true;
}

} // namespace

void FillRect(Bitmap& target, const Rect& area, TColor color) {
  const Rect clip = Intersect(area, BoundsOf(target));
  if (clip.IsEmpty())
    return;
  // Computed once, so the nearest-index search is not repeated for each pixel.
  const std::uint32_t value =
      IsIndexed(target.Format()) ? std::uint32_t(target.NearestIndex(color)) : ColorToRGB(color);
  for (int y = clip.top; y < clip.bottom; ++y)
    for (int x = clip.left; x < clip.right; ++x)
      target.SetRawPixel(x, y, value);
}

void CopyRect(Bitmap& target, const Rect& targetArea, const Bitmap& source, const Rect& sourceArea) {
  if (CopyRows(target, targetArea, source, sourceArea))
    return;
  // A scaled or bit-packed copy with equal storage: stored values move without a round trip
  // through colours.
  if (SameStorage(target, source)) {
    ForEachMappedPixel(target, targetArea, source, sourceArea,
                       [&](int tx, int ty, int sx, int sy) { target.SetRawPixel(tx, ty, source.RawPixel(sx, sy)); });
    return;
  }
  ForEachMappedPixel(target, targetArea, source, sourceArea,
                     [&](int tx, int ty, int sx, int sy) { target.SetPixel(tx, ty, source.Pixel(sx, sy)); });
}

void StretchDraw(Bitmap& target, const Rect& targetArea, const Bitmap& source) {
  if (!source.Transparent()) {
    CopyRect(target, targetArea, source, BoundsOf(source));
    return;
  }
  const TColor transparent = source.TransparentColor();
  ForEachMappedPixel(target, targetArea, source, BoundsOf(source), [&](int tx, int ty, int sx, int sy) {
    const TColor color = source.Pixel(sx, sy);
    // The transparent colour was normalised by ColorToRGB when it was set.
    if (color != transparent)
      target.SetPixel(tx, ty, color);
  });
}

void MaskedDraw(Bitmap& target, const Rect& targetArea, const Bitmap& source, const Bitmap& mask) {
  // The mask is indexed by source coordinates, so it must match the source size.
  if (mask.Format() != PixelFormat::Bits1 || mask.Width() != source.Width() || mask.Height() != source.Height())
    throw std::invalid_argument("The mask must be a 1-bit bitmap of the source's size");
  const bool same = SameStorage(target, source);
  ForEachMappedPixel(target, targetArea, source, BoundsOf(source), [&](int tx, int ty, int sx, int sy) {
    if (mask.RawPixel(sx, sy) != 0)
      return;
    if (same)
      target.SetRawPixel(tx, ty, source.RawPixel(sx, sy));
    else
      target.SetPixel(tx, ty, source.Pixel(sx, sy));
  });
}

Bitmap ColorMask(const Bitmap& source, TColor color) {
  // The mask starts all zero, so only matching pixels get a set bit.
  Bitmap mask(source.Width(), source.Height(), PixelFormat::Bits1);
  // Normalised by ColorToRGB before it is compared with each pixel's colour.
  color = ColorToRGB(color);
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x)
      if (source.Pixel(x, y) == color)
        mask.SetRawPixel(x, y, 1);
  return mask;
}

} // namespace avuz
