/*
 * Shrinks the global table, and then the local ones, to the highest index a frame shows or must
 * keep. Each frame's use records which indices its visible pixels hold. Tighten merges these with
 * the entries to keep and cuts the table there. Before cutting, it moves any transparent index
 * beyond the cut to a slot that frame leaves unshown. All moves are found before any change, so a
 * table that cannot shrink is left untouched.
 */
#include "optimize/table_tightening.h"

#include <bitset>
#include <optional>
#include <utility>
#include <vector>

#include "gif/frame_playback.h"
#include "gif/gif_image.h"

namespace avuz {

namespace {

struct FrameUse {
  TGIFSubImage* frame;
  int transparent;
  std::bitset<256> shown; // indices of visible pixels
};

FrameUse UseOf(TGIFSubImage& frame) {
  FrameUse use{&frame, TransparentIndexOf(frame), {}};
  const std::uint8_t* pixel = std::as_const(frame).Indices();
  for (std::size_t i = 0, n = frame.IndicesSize(); i < n; ++i)
    use.shown.set(pixel[i]);
  if (use.transparent >= 0)
    use.shown.reset(std::size_t(use.transparent));
  return use;
}

int HighestIndex(const std::bitset<256>& set) {
  for (int i = 255; i >= 0; --i)
    if (set.test(std::size_t(i)))
      return i;
  return -1;
}

// keep: the entries that must stay, from 0. A transparent index must lie
// within the table.
bool Tighten(TGIFColorMap& map, const std::vector<FrameUse>& uses, std::bitset<256> keep) {
  for (const FrameUse& use : uses)
    keep |= use.shown;
  // For example, keep {0, 2, 5} gives 6 entries; a frame with transparent index 9 that shows 0 to
  // 3 moves it to slot 4.
  const int count = HighestIndex(keep) + 1;
  if (count <= 0 || count >= map.Count())
    return false;
  const int indexLimit = count;
  std::vector<std::pair<const FrameUse*, int>> moves;
  for (const FrameUse& use : uses) {
    // Frames without transparency carry -1 and never move.
    if (use.transparent < indexLimit)
      continue;
    int slot = 0;
    while (slot < indexLimit && use.shown.test(std::size_t(slot)))
      ++slot;
    if (slot == indexLimit)
      return false;
    moves.emplace_back(&use, slot);
  }
  for (const auto& [use, slot] : moves) {
    TGIFSubImage& frame = *use->frame;
    std::uint8_t* pixel = frame.Indices();
    for (std::size_t i = 0, n = frame.IndicesSize(); i < n; ++i)
      if (pixel[i] == use->transparent)
        pixel[i] = std::uint8_t(slot);
    SetPlayedTransparency(frame, true, slot);
    frame.DropBitmap();
  }
  std::vector<std::uint8_t> rgb(map.Data(), map.Data() + std::size_t(count) * 3);
  const bool sorted = map.Sorted();
  map.LoadFromTable(rgb, count);
  if (sorted)
    map.MarkSorted();
  return true;
}

} // namespace

void TightenColorTables(TGIFImage& image) {
  std::vector<FrameUse> globalUses;
  for (const auto& frame : image.Frames())
    if (!frame->IsEmpty() && frame->LocalMap().Count() == 0)
      globalUses.push_back(UseOf(*frame));
  TGIFColorMap& global = image.GlobalMap();
  std::bitset<256> keep;
  const bool background = UsesBackgroundColor(image);
  if (background && image.Header().BackgroundIndex() < global.Count())
    keep.set(image.Header().BackgroundIndex());
  // A background index that the cut left outside the table is reset to 0 when nothing shows the
  // background.
  if (Tighten(global, globalUses, keep) && !background &&
      image.Header().BackgroundIndex() >= global.Count())
    image.Header().SetBackgroundIndex(0);

  // Frames without a table of their own may reach into a local table's depth.
  int globalReach = -1;
  for (const FrameUse& use : globalUses)
    globalReach = std::max({globalReach, HighestIndex(use.shown), use.transparent});
  // Local tables are tightened only while every global-table frame's shown and transparent indices
  // fit within the tightened global table's depth.
  if (globalReach >= (1 << global.Depth()))
    return;
  for (const auto& frame : image.Frames())
    if (!frame->IsEmpty() && frame->LocalMap().Count() > 0)
      Tighten(frame->LocalMap(), {UseOf(*frame)}, {});
}

} // namespace avuz
