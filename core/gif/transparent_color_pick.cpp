/*
 * Makes one colour transparent, either across a whole animation or in a single frame. Each frame
 * gets the colour's entry in its effective colour table, appended when missing, and that entry
 * becomes its played transparent index. The global pick first records which frames cover the whole
 * screen with no transparent pixels, because that decides whether a frame's disposal may become
 * clearing to the background. After a change, both picks drop the frame's cached rendering so the
 * next play rebuilds it.
 */
#include "gif/transparent_color_pick.h"

#include <algorithm>
#include <array>
#include <utility>

#include "gif/animation_edits.h"
#include "gif/frame_playback.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"

namespace avuz {

namespace {

bool ShowsTransparentPixels(const TGIFSubImage& frame) {
  const int index = TransparentIndexOf(frame);
  // A negative index means the frame has no transparent colour, and an empty frame has no pixels
  // to show through.
  if (index < 0 || frame.IsEmpty())
    return false;
  const std::uint8_t* pixels = frame.Indices();
  // A transparent index counts only when some pixel uses it: with index 5 set and no pixel of
  // value 5, the frame still covers everything beneath it.
  return std::find(pixels, pixels + frame.IndicesSize(), std::uint8_t(index)) != pixels + frame.IndicesSize();
}

// The frame replaces the whole picture: nothing of the frames before it
// shows through.
bool FillsScreen(const TGIFSubImage& frame, const TGIFImage& image) {
  return !frame.IsEmpty() && frame.Left() == 0 && frame.Top() == 0 && frame.Width() >= image.Width() &&
         frame.Height() >= image.Height() && !ShowsTransparentPixels(frame);
}

// The entry of color in the frame's table, appended when missing; -1 when
// the table has no room for it.
int EntryFor(TGIFSubImage& frame, TColor color) {
  TGIFColorMap& table = frame.EffectiveMap();
  const int found = table.Find(color);
  if (found < 0)
    return table.Count() >= TGIFColorMap::MaxCount ? found : table.Append(color);
  int copies = 0;
  for (int i = 0; i < table.Count(); ++i)
    copies += table.ColorAt(i) == color;
  if (copies == 1)
    return found;
  // A table may hold the colour more than once; the entry the pixels use
  // most is the one whose pixels the user sees in that colour.
  std::array<std::size_t, TGIFColorMap::MaxCount> uses{};
  if (const std::uint8_t* pixels = std::as_const(frame).Indices())
    for (std::size_t i = 0; i < frame.IndicesSize(); ++i)
      ++uses[pixels[i]];
  int best = found;
  for (int i = 0; i < table.Count(); ++i)
    if (table.ColorAt(i) == color && uses[std::size_t(i)] > uses[std::size_t(best)])
      best = i;
  return best;
}

} // namespace

std::vector<int> PickGlobalTransparentColor(TGIFImage& image, TColor color, const std::vector<bool>& ownTransparency) {
  const int count = image.Frames().Count();
  // Computed before any frame changes, since marking a colour transparent can make
  // ShowsTransparentPixels true and turn a filling frame into a non-filling one.
  std::vector<bool> fills(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    fills[std::size_t(i)] = FillsScreen(image.Frames()[i], image);

  TGIFGlobalColorMap& global = image.GlobalMap();
  // The header's background colour changes only when the global table already holds the colour or
  // still has room for it.
  if (global.Find(color) >= 0 || global.Count() < TGIFColorMap::MaxCount)
    image.Header().SetBackgroundColor(color);

  std::vector<int> full;
  for (int i = 0; i < count; ++i) {
    TGIFSubImage& frame = image.Frames()[i];
    // Frames with a transparent colour of their own are left alone, and so are frames without a
    // control block, which have no place to record transparency.
    if ((std::size_t(i) < ownTransparency.size() && ownTransparency[std::size_t(i)]) || !frame.ControlBlock())
      continue;
    const int index = EntryFor(frame, color);
    if (index < 0) {
      full.push_back(i);
      continue;
    }
    SetPlayedTransparency(frame, true, index);
    // The last frame counts as followed by a filling frame.
    const bool nextFills = i + 1 >= count || fills[std::size_t(i + 1)];
    if (fills[std::size_t(i)] && nextFills)
      SetPlayedDisposal(frame, dcBackground);
    frame.DropBitmap();
  }
  image.Changed();
  return full;
}

bool PickFrameTransparentColor(TGIFSubImage& frame, int index, TColor color) {
  if (index < 0 || index >= frame.EffectiveMap().Count())
    index = EntryFor(frame, color);
  if (index < 0)
    return false;
  if (!frame.ControlBlock())
    SetFrameDelay(frame, 0);
  const TGIFGraphicControlExtension& control = *frame.ControlBlock();
  // When the entry is already the transparent one, nothing changes and the cached rendering is
  // kept.
  if (control.TransparentIndex() != index || !control.Transparent()) {
    SetPlayedTransparency(frame, true, index);
    SetPlayedDisposal(frame, dcBackground);
    frame.DropBitmap();
  }
  return true;
}

} // namespace avuz
