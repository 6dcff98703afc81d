#pragma once

#include <cstdint>
#include <vector>

#include "raster/canvas.h"

namespace avuz {

class TGIFImage;
class TGIFSubImage;

// What the recoding knows of a screen pixel besides a colour (0xRRGGBB).
constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
// Restored to the background: nothing painted shows there.
constexpr std::uint32_t kCleared = 0xFFFFFFFE;

// The table a frame's pixels are written against, as the writer picks it.
struct FrameTable {
  const std::uint8_t* rgb = nullptr; // red, green, blue per entry
  int count = 0;
  int codeSize = 0;
  int colorLimit = 0; // indices at or above cannot be written

  std::uint32_t Key(int index) const {
    const std::uint8_t* color = rgb + index * 3;
    return std::uint32_t(color[0]) << 16 | std::uint32_t(color[1]) << 8 | color[2];
  }
};

// The tables as the recoding found them. Later frames are planned while
// earlier ones take their new pixels, which may grow the global table: no
// plan reads a table that is changing. A frame's own table changes only
// when the frame itself takes its pixels.
class StartTables {
public:
  explicit StartTables(const TGIFImage& image);

  FrameTable Of(const TGIFSubImage& frame) const;

private:
  const std::vector<std::uint8_t> global_;
  const int tableDepth_;
};

// The frame after one restored to the background, as far as it paints over
// what the clearing leaves: the clearing need not reach there. A frame
// restored to the picture before it paints nothing for good.
class Repainting {
public:
  Repainting() = default;
  Repainting(const TGIFSubImage& next, const FrameTable& table);

  // Whether the next frame paints a colour at the screen position.
  bool Paints(int sx, int sy) const;

private:
  const TGIFSubImage* next_ = nullptr;
  int transparent_ = -1;
  int colorLimit_ = 0; // indices at or above show no colour of their own
};

Rect WholeOf(const TGIFSubImage& frame);

// The screen as every loop pass shows it before the frame at hand:
// a colour per pixel, kCleared, or kUnknown. Before the first frame
// nothing is painted.
class KnownScreen {
public:
  KnownScreen(int width, int height) : width_(width), height_(height), colors_(std::size_t(width) * height, kCleared) {}

  // Forgets what differs from other: at the restart frame, the first pass
  // comes from here, later passes from the end of the animation.
  void KeepWhereEqual(const KnownScreen& other);

  std::uint32_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ ? colors_[std::size_t(y) * width_ + x] : kUnknown;
  }

  // The count colours from (x, y) rightwards into out, kUnknown off the
  // screen.
  void CopyRow(int x, int y, int count, std::uint32_t* out) const;

  // What the frame leaves behind after its disposal, as far as the area of
  // the frame it keeps after recoding: beyond it the frame showed what was
  // there already, and clearing does not reach there.
  void Play(const TGIFSubImage& frame, const FrameTable& table, const Rect& area);

  // Whether nothing painted shows anywhere under the frame: restoring the
  // picture from before it then is clearing to the background.
  bool ClearedUnder(const TGIFSubImage& frame) const;

  // Whether the frame may keep its picture instead of being restored to the
  // background: where it leaves something that the clearing would remove,
  // the next frame paints over it anyway.
  bool ClearingIsRepainted(const TGIFSubImage& frame, const Repainting& next) const;

private:
  template <typename Visit>
  bool ForEachShownRow(const TGIFSubImage& frame, const Rect& area, Visit visit) const;

  const int width_, height_;
  std::vector<std::uint32_t> colors_;
};

} // namespace avuz
