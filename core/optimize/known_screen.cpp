/*
 * Keeps, for recoding, what each screen pixel shows before a frame: a 0xRRGGBB key, kCleared or
 * kUnknown. StartTables fixes the tables as they stood, and KnownScreen::Play advances the record
 * by one frame and its disposal. ClearedUnder and ClearingIsRepainted test a frame's disposal
 * against the record, the latter with a Repainting built from the following frame.
 */
#include "optimize/known_screen.h"

#include <algorithm>
#include <array>

#include "gif/frame_playback.h"
#include "gif/gif_image.h"

namespace avuz {

// The global table is copied, so its growth while earlier frames are rewritten never reaches a
// plan.
StartTables::StartTables(const TGIFImage& image)
    : global_(image.GlobalMap().Data(), image.GlobalMap().Data() + 3 * image.GlobalMap().Count()),
      tableDepth_(image.TableDepth()) {}

FrameTable StartTables::Of(const TGIFSubImage& frame) const {
  const TGIFColorMap& local = frame.LocalMap();
  if (local.Count() > 0)
    return {local.Data(), local.Count(), local.Depth(), local.Count()};
  // Global frames may write indices below 1 << depth: depth 3 allows 0 to 7 even with 5 colours,
  // and Repainting and Play treat 5 to 7 as showing no colour.
  return {global_.data(), int(global_.size() / 3), tableDepth_, 1 << tableDepth_};
}

// Without next_, Paints answers false everywhere.
Repainting::Repainting(const TGIFSubImage& next, const FrameTable& table)
    : next_(next.IsEmpty() || PlayedDisposal(next) == dcPrevious ? nullptr : &next),
      transparent_(TransparentIndexOf(next)), colorLimit_(std::min(table.colorLimit, table.count)) {}

bool Repainting::Paints(int sx, int sy) const {
  if (!next_)
    return false;
  const int nx = sx - next_->Left(), ny = sy - next_->Top();
  if (nx < 0 || ny < 0 || nx >= next_->Width() || ny >= next_->Height())
    return false;
  const int index = next_->RowAt(ny)[nx];
  return index != transparent_ && index < colorLimit_;
}

Rect WholeOf(const TGIFSubImage& frame) {
  return Rect{0, 0, frame.Width(), frame.Height()};
}

// Calls visit(frame pixels, screen offset under them, count) for each part
// of a row of the frame's area that lies on the screen, until it answers
// false; false then.
template <typename Visit>
bool KnownScreen::ForEachShownRow(const TGIFSubImage& frame, const Rect& area, Visit visit) const {
  // Columns are clipped so the frame's Left plus the column lies on the screen; for example, Left
  // -2 with area.left 0 starts at column 2. Rows are clipped likewise.
  const int first = std::max(area.left, -frame.Left()), last = std::min(area.right, width_ - frame.Left());
  if (first >= last)
    return true;
  for (int y = std::max(area.top, -frame.Top()); y < std::min(area.bottom, height_ - frame.Top()); ++y) {
    // at is the screen index under the first clipped pixel of the row.
    const std::size_t at = std::size_t(frame.Top() + y) * std::size_t(width_) + std::size_t(frame.Left() + first);
    if (!visit(frame.RowAt(y) + first, at, last - first))
      return false;
  }
  return true;
}

void KnownScreen::CopyRow(int x, int y, int count, std::uint32_t* out) const {
  if (y < 0 || y >= height_) {
    std::fill_n(out, count, kUnknown);
    return;
  }
  // For x -2, count 5 and width 10, first is 2 and last is 5, so out[0] and out[1] are kUnknown
  // and out[2] to out[4] copy screen columns 0 to 2.
  const int first = std::clamp(-x, 0, count), last = std::clamp(width_ - x, first, count);
  const std::uint32_t* row = colors_.data() + std::size_t(y) * std::size_t(width_);
  std::fill(out, out + first, kUnknown);
  std::copy(row + x + first, row + x + last, out + first);
  std::fill(out + last, out + count, kUnknown);
}

void KnownScreen::KeepWhereEqual(const KnownScreen& other) {
  for (std::size_t i = 0; i < colors_.size(); ++i)
    if (colors_[i] != other.colors_[i])
      colors_[i] = kUnknown;
}

void KnownScreen::Play(const TGIFSubImage& frame, const FrameTable& table, const Rect& area) {
  const TDisposalCode disposal = PlayedDisposal(frame);
  if (disposal == dcPrevious)
    return; // the picture from before the frame comes back
  // Background disposal clears the clipped area whatever the frame's pixels are.
  if (disposal == dcBackground) {
    ForEachShownRow(frame, area, [&](const std::uint8_t*, std::size_t at, int count) {
      std::fill_n(colors_.begin() + std::ptrdiff_t(at), count, kCleared);
      return true;
    });
    return;
  }
  // Each index's colour as the screen holds it; the transparent one keeps
  // what is there.
  std::array<std::uint32_t, 256> shows;
  for (int i = 0; i < 256; ++i)
    shows[std::size_t(i)] = i < table.colorLimit && i < table.count ? table.Key(i) : kUnknown;
  const int transparent = TransparentIndexOf(frame);
  ForEachShownRow(frame, area, [&](const std::uint8_t* row, std::size_t at, int count) {
    std::uint32_t* screen = colors_.data() + at;
    for (int x = 0; x < count; ++x)
      if (row[x] != transparent)
        screen[x] = shows[row[x]];
    return true;
  });
}

// ForEachShownRow stops at the first row holding a pixel other than kCleared.
bool KnownScreen::ClearedUnder(const TGIFSubImage& frame) const {
  return ForEachShownRow(frame, WholeOf(frame), [&](const std::uint8_t*, std::size_t at, int count) {
    const std::uint32_t* screen = colors_.data() + at;
    return std::all_of(screen, screen + count, [](std::uint32_t color) { return color == kCleared; });
  });
}

bool KnownScreen::ClearingIsRepainted(const TGIFSubImage& frame, const Repainting& next) const {
  const int transparent = TransparentIndexOf(frame);
  return ForEachShownRow(frame, WholeOf(frame), [&](const std::uint8_t* row, std::size_t at, int count) {
    const std::uint32_t* screen = colors_.data() + at;
    const int sx = int(at % std::size_t(width_)), sy = int(at / std::size_t(width_));
    for (int x = 0; x < count; ++x)
      if (!(row[x] == transparent && screen[x] == kCleared) && !next.Paints(sx + x, sy))
        return false;
    return true;
  });
}

} // namespace avuz
