/*
 * Builds a frame's thumbnail straight from its indices by box averaging. Each source row adds into
 * the thumbnail row it maps to, and each range of source columns adds into one thumbnail column.
 * Colours go through packed per-index values, so a run of up to 512 pixels costs one addition per
 * pixel. Transparent pixels add no colour but still count toward the alpha share. TFrameLook
 * gathers the inputs that decide a thumbnail, and SameAs compares them.
 */
#include "gif/frame_thumbnail.h"

#include <algorithm>
#include <array>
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
  std::uint64_t blue = 0, green = 0, red = 0, opaque = 0, all = 0;
};

// A pixel's channels and whether it shows, packed so that a run of pixels
// is summed with one addition each: 17 bits a channel hold 512 pixels.
constexpr int kChannelBits = 17;
// 512 × 255 = 130560 stays under 2^17 = 131072, so a channel sum never carries into the next
// field.
constexpr int kPackedRun = 512;
constexpr std::uint64_t kChannelMask = (std::uint64_t(1) << kChannelBits) - 1;

std::uint64_t Packed(std::uint32_t color) {
  // Blue takes bits 0 to 16, green 17 to 33, red 34 to 50, and a 1 at bit 51 counts the pixel as
  // opaque.
  return std::uint64_t(color & 0xFF) | std::uint64_t(color >> 8 & 0xFF) << kChannelBits |
         std::uint64_t(color >> 16 & 0xFF) << 2 * kChannelBits | std::uint64_t(1) << 3 * kChannelBits;
}

void AddPacked(Sum& sum, std::uint64_t packed) {
  sum.blue += packed & kChannelMask;
  sum.green += packed >> kChannelBits & kChannelMask;
  sum.red += packed >> 2 * kChannelBits & kChannelMask;
  // The opaque count needs no mask because nothing is packed above it.
  sum.opaque += packed >> 3 * kChannelBits;
}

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
  std::array<std::uint64_t, 256> packed;
  for (std::size_t i = 0; i < packed.size(); ++i)
    packed[i] = Packed(lookup[i]);
  // The transparent index packs to 0: it adds neither colour nor opaque count, only to all.
  if (const int transparent = TransparentIndexOf(frame); transparent >= 0)
    packed[std::size_t(transparent)] = 0;

  // The first frame column of each thumbnail column, and the end.
  std::vector<int> columnStart(std::size_t(size.width) + 1, width);
  // Walking x downward leaves each slot with the smallest x that maps to it. With width 5 and 2
  // columns, x 0 to 2 map to 0 and x 3 to 4 map to 1, giving starts 0, 3, 5.
  for (int x = width - 1; x >= 0; --x)
    columnStart[std::size_t(std::int64_t(x) * size.width / width)] = x;
  Bitmap thumbnail(size.width, size.height, PixelFormat::Bits32);
  std::vector<Sum> sums(std::size_t(size.width));
  auto flush = [&](int row) {
    auto* target = reinterpret_cast<std::uint32_t*>(thumbnail.ScanLine(row));
    for (int x = 0; x < size.width; ++x) {
      Sum& sum = sums[std::size_t(x)];
      // A thumbnail pixel that covered only transparent pixels is left untouched. Alpha is the
      // opaque share: 3 of 4 pixels gives 191.
      if (sum.opaque > 0)
        target[x] = std::uint32_t(sum.blue / sum.opaque | (sum.green / sum.opaque) << 8 |
                                  (sum.red / sum.opaque) << 16 | (sum.opaque * 255 / sum.all) << 24);
      sum = Sum{};
    }
  };
  int row = 0;
  for (int y = 0; y < height; ++y) {
    const int target = int(std::int64_t(y) * size.height / height);
    // Source rows for one thumbnail row are consecutive, so the sums are written out when y
    // reaches the next target row.
    if (target != row) {
      flush(row);
      row = target;
    }
    const std::uint8_t* source = pixels + std::size_t(y) * std::size_t(width);
    for (int column = 0; column < size.width; ++column) {
      Sum& sum = sums[std::size_t(column)];
      const int end = columnStart[std::size_t(column) + 1];
      int x = columnStart[std::size_t(column)];
      sum.all += std::uint64_t(end - x);
      while (x < end) {
        // Runs are capped at kPackedRun so the packed channels cannot overflow.
        const int runEnd = std::min(end, x + kPackedRun);
        std::uint64_t run = 0;
        for (; x < runEnd; ++x)
          run += packed[source[x]];
        AddPacked(sum, run);
      }
    }
  }
  flush(row);
  return thumbnail;
}

// The palette is taken through FrameColors, so a dithered frame is compared by the colours its
// dithering follows.
TFrameLook::TFrameLook(TGIFSubImage& frame)
    : pixels_(frame.IndexBytes()), width_(frame.Width()), height_(frame.Height()),
      transparent_(TransparentIndexOf(frame)), palette_(FrameColors(frame)) {}

bool TFrameLook::SameAs(const TFrameLook& other) const {
  return pixels_.SharesWith(other.pixels_) && width_ == other.width_ && height_ == other.height_ &&
         transparent_ == other.transparent_ && palette_ == other.palette_;
}

} // namespace avuz
