/*
 * Finds the smallest rectangle of a frame that holds pixels other than its transparent index, and
 * crops the frame to it. OpaqueBounds scans columns, then rows, for that rectangle. CropFrame
 * copies the kept rows into the frame's new placement. CropToOpaque joins the two and clears a
 * frame that is wholly transparent.
 */
#include "optimize/opaque_crop.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "gif/frame_playback.h"
#include "gif/gif_sub_image.h"

namespace avuz {

std::optional<Rect> OpaqueBounds(const TGIFSubImage& frame) {
  const int transparent = TransparentIndexOf(frame);
  const std::uint8_t* pixels = std::as_const(frame).Indices();
  const int width = frame.Width(), height = frame.Height();
  if (transparent < 0 || !pixels || frame.IsEmpty())
    return std::nullopt;
  auto opaque = [&](int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] != transparent; };
  auto columnOpaque = [&](int x) {
    for (int y = 0; y < height; ++y)
      if (opaque(x, y))
        return true;
    return false;
  };
  auto rowOpaque = [&](int y, int left, int right) {
    return std::any_of(pixels + std::size_t(y) * std::size_t(width) + std::size_t(left),
                       pixels + std::size_t(y) * std::size_t(width) + std::size_t(right),
                       [&](std::uint8_t pixel) { return pixel != transparent; });
  };

  int left = 0;
  while (left < width && !columnOpaque(left))
    ++left;
  // No column holds an opaque pixel, so every pixel is transparent.
  if (left == width)
    return std::nullopt;
  int right = width - 1;
  while (right > left && !columnOpaque(right))
    --right;
  int top = 0;
  // This loop needs no bound: column left holds an opaque pixel, so some row within left..right
  // does, and the scan stops there.
  while (!rowOpaque(top, left, right + 1))
    ++top;
  int bottom = height - 1;
  while (bottom > top && !rowOpaque(bottom, left, right + 1))
    --bottom;
  // The result is half-open: opaque pixels only at (1,1) and (2,1) of a 4x3 frame give left 1,
  // right 2, top and bottom 1, so Rect{1, 1, 3, 2}.
  return Rect{left, top, right + 1, bottom + 1};
}

void CropFrame(TGIFSubImage& frame, const Rect& area) {
  if (area == Rect{0, 0, frame.Width(), frame.Height()})
    return;
  const int width = frame.Width();
  // The indices are copied before SetPlacement reshapes the frame, and rows are read with the old
  // width as stride.
  const std::vector<std::uint8_t> old(frame.Indices(), frame.Indices() + frame.IndicesSize());
  frame.SetPlacement(frame.Left() + area.left, frame.Top() + area.top, area.Width(), area.Height());
  for (int y = 0; y < area.Height(); ++y)
    std::memcpy(frame.RowAt(y), &old[std::size_t(area.top + y) * std::size_t(width) + std::size_t(area.left)],
                std::size_t(area.Width()));
  frame.DropBitmap();
}

void CropToOpaque(TGIFSubImage& frame) {
  if (frame.IsEmpty() || TransparentIndexOf(frame) < 0)
    return;
  if (const std::optional<Rect> bounds = OpaqueBounds(frame))
    CropFrame(frame, *bounds);
  else
    frame.Clear();
}

} // namespace avuz
