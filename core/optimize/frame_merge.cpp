#include "optimize/frame_merge.h"

#include <algorithm>
#include <bitset>
#include <memory>
#include <optional>
#include <utility>

#include "gif/frame_playback.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"

namespace avuz {

namespace {

std::bitset<256> IndicesUsed(const TGIFSubImage& frame) {
  std::bitset<256> used;
  const std::uint8_t* pixel = std::as_const(frame).Indices();
  for (std::size_t i = 0, n = frame.IndicesSize(); i < n; ++i)
    used.set(pixel[i]);
  return used;
}

// Where a frame that was not transparent gets its transparent colour. The
// index must not be one the frame shows, or visible pixels would vanish.
class TransparentSlotChooser {
public:
  explicit TransparentSlotChooser(TGIFSubImage& frame) : frame_(frame), used_(IndicesUsed(frame)) {}

  // Whether the frame's table can take a transparent colour at all.
  bool Possible() const {
    if (frame_.LocalMap().Count() > 0)
      return frame_.LocalMap().Count() < TGIFColorMap::MaxCount;
    const int global = GlobalCount();
    return global > 0 && global < TGIFColorMap::MaxCount;
  }

  // The index, appending black when no unused one can be shared; none when
  // the table is full of colours the frame shows.
  std::optional<int> Take() {
    if (frame_.LocalMap().Count() > 0)
      return AppendBlack(frame_.LocalMap());
    // Frames on the global table may share one transparent entry.
    const TGIFImage& image = *frame_.Image();
    for (const auto& other : image.Frames()) {
      const int index = TransparentIndexOf(*other);
      if (other.get() != &frame_ && index >= 0 && other->LocalMap().Count() == 0 && index < GlobalCount() &&
          !used_.test(std::size_t(index)))
        return index;
    }
    return AppendBlack(frame_.Image()->GlobalMap());
  }

private:
  int GlobalCount() const { return frame_.Image() ? frame_.Image()->GlobalMap().Count() : 0; }

  std::optional<int> AppendBlack(TGIFColorMap& map) {
    // Pixels beyond the table would turn transparent with the new entry.
    if (map.Count() >= TGIFColorMap::MaxCount || used_.test(std::size_t(map.Count())))
      return std::nullopt;
    return map.Append(RGB(0, 0, 0));
  }

  TGIFSubImage& frame_;
  std::bitset<256> used_;
};

bool SameColor(const TGIFColorMap& map, int index, const TGIFColorMap& otherMap, int otherIndex) {
  if (&map == &otherMap && index == otherIndex)
    return true;
  // Pixels outside their table show no defined colour.
  if (index >= map.Count() || otherIndex >= otherMap.Count())
    return false;
  return std::equal(map.Data() + index * 3, map.Data() + index * 3 + 3, otherMap.Data() + otherIndex * 3);
}

} // namespace

void MergeWithPrevious(TGIFSubImage& frame, TGIFSubImage* previous) {
  if (!previous || frame.IsEmpty() || previous->IsEmpty() || !KeepsPicture(PlayedDisposal(*previous)))
    return;
  const int left = std::max(frame.Left(), previous->Left());
  const int top = std::max(frame.Top(), previous->Top());
  const int right = std::min(frame.Left() + frame.Width(), previous->Left() + previous->Width());
  const int bottom = std::min(frame.Top() + frame.Height(), previous->Top() + previous->Height());
  if (right <= left || bottom <= top)
    return;

  TransparentSlotChooser chooser(frame);
  std::optional<int> target;
  if (const int own = TransparentIndexOf(frame); own >= 0) {
    if (own < frame.EffectiveMap().Count())
      target = own;
    else if (IndicesUsed(frame).test(std::size_t(own)))
      return;  // pixels of an index beyond the table: no colour can replace it
  }
  if (!target && !chooser.Possible())
    return;

  const int previousTransparent = TransparentIndexOf(*previous);
  const TGIFColorMap& previousMap = previous->EffectiveMap();
  bool tookNewIndex = false;
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* row = frame.RowAt(y - frame.Top()) + (left - frame.Left());
    const std::uint8_t* previousRow = std::as_const(*previous).RowAt(y - previous->Top()) + (left - previous->Left());
    for (int x = 0; x < right - left; ++x) {
      if ((target && row[x] == *target) || previousRow[x] == previousTransparent)
        continue;
      // The table may grow by the new entry: read it afresh.
      if (!SameColor(frame.EffectiveMap(), row[x], previousMap, previousRow[x]))
        continue;
      if (!target) {
        target = chooser.Take();
        if (!target)
          return;
        tookNewIndex = true;
      }
      row[x] = std::uint8_t(*target);
    }
  }

  if (tookNewIndex) {
    if (!frame.ControlBlock())
      frame.Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(frame));
    SetPlayedTransparency(frame, true, *target);
  }
  frame.DropBitmap();
}

} // namespace avuz
