#include "gif/frame_thumbnail.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "gif/frame_compositor.h"
#include "gif/frame_playback.h"
#include "gif/gif_image.h"

namespace avuz {

namespace {

struct Size {
  int width, height;
};

Size FittedSize(int width, int height, int extent) {
  if (width <= extent && height <= extent)
    return {width, height};
  // The larger side becomes extent; the other is rounded down, never to 0.
  if (std::int64_t(extent) * width / height <= extent)
    return {std::max(1, int(std::int64_t(extent) * width / height)), extent};
  return {extent, std::max(1, int(std::int64_t(extent) * height / width))};
}

// Sums of the opaque pixels one thumbnail pixel covers.
struct Sum {
  std::uint32_t blue = 0, green = 0, red = 0, opaque = 0, all = 0;
};

} // namespace

Bitmap FrameThumbnail(TGIFSubImage& frame, int extent) {
  // Read through const: a frame whose pixels an undo step shares keeps
  // sharing them.
  const std::uint8_t* pixels = std::as_const(frame).Indices();
  if (frame.IsEmpty() || !pixels)
    return {};
  const int width = frame.Width(), height = frame.Height();
  const Size size = FittedSize(width, height, extent);
  const TFrameColorLookup lookup = FrameColorLookup(frame, 0xFF);
  const int transparent = TransparentIndexOf(frame);

  std::vector<int> column(std::size_t(width), 0);
  for (int x = 0; x < width; ++x)
    column[std::size_t(x)] = int(std::int64_t(x) * size.width / width);
  Bitmap thumbnail(size.width, size.height, PixelFormat::Bits32);
  std::vector<Sum> sums(std::size_t(size.width));
  auto flush = [&](int row) {
    auto* target = reinterpret_cast<std::uint32_t*>(thumbnail.ScanLine(row));
    for (int x = 0; x < size.width; ++x) {
      Sum& sum = sums[std::size_t(x)];
      if (sum.opaque > 0)
        target[x] = (sum.blue / sum.opaque) | (sum.green / sum.opaque) << 8 | (sum.red / sum.opaque) << 16 |
                    (sum.opaque * 255 / sum.all) << 24;
      sum = Sum{};
    }
  };
  int row = 0;
  for (int y = 0; y < height; ++y) {
    const int target = int(std::int64_t(y) * size.height / height);
    if (target != row) {
      flush(row);
      row = target;
    }
    const std::uint8_t* source = pixels + std::size_t(y) * std::size_t(width);
    for (int x = 0; x < width; ++x) {
      Sum& sum = sums[std::size_t(column[std::size_t(x)])];
      ++sum.all;
      if (source[x] == transparent)
        continue;
      const std::uint32_t color = lookup[source[x]];
      sum.blue += color & 0xFF;
      sum.green += color >> 8 & 0xFF;
      sum.red += color >> 16 & 0xFF;
      ++sum.opaque;
    }
  }
  flush(row);
  return thumbnail;
}

TFrameLook::TFrameLook(TGIFSubImage& frame)
    : pixels_(frame.IndexBytes()), width_(frame.Width()), height_(frame.Height()),
      transparent_(TransparentIndexOf(frame)), palette_(frame.FramePalette()) {}

bool TFrameLook::SameAs(const TFrameLook& other) const {
  return pixels_.SharesWith(other.pixels_) && width_ == other.width_ && height_ == other.height_ &&
         transparent_ == other.transparent_ && palette_ == other.palette_;
}

} // namespace avuz
