#include "optimize/changed_area.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "gif/frame_playback.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "optimize/loop_passes.h"
#include "optimize/lzw_pixel_choice.h"
#include "optimize/known_screen.h"
#include "optimize/opaque_crop.h"
#include "common/work_ahead.h"

namespace avuz {

namespace {

// What a graphic control block costs a frame that has none.
constexpr std::size_t kControlBlockBytes = 8;

// Colours to the index that shows them: open addressing over twice the
// entries a table can have, for a lookup per pixel of a dithered picture.
class ColorIndex {
public:
  ColorIndex() { keys_.fill(kUnknown); }

  // Later calls for a colour win.
  void Set(std::uint32_t color, int index) {
    std::size_t slot = SlotOf(color);
    while (keys_[slot] != kUnknown && keys_[slot] != color)
      slot = (slot + 1) % kSlots;
    keys_[slot] = color;
    indices_[slot] = std::int16_t(index);
  }

  // -1 for a colour that no index shows.
  int Find(std::uint32_t color) const {
    for (std::size_t slot = SlotOf(color);; slot = (slot + 1) % kSlots) {
      if (keys_[slot] == color)
        return indices_[slot];
      if (keys_[slot] == kUnknown)
        return -1;
    }
  }

private:
  static constexpr std::size_t kSlots = 512;
  static std::size_t SlotOf(std::uint32_t color) { return (color * 0x9E3779B1u) >> 23; }

  std::array<std::uint32_t, kSlots> keys_;
  std::array<std::int16_t, kSlots> indices_{};
};

// One frame's pixels against the known screen, and the pixels chosen for
// them. Reused from frame to frame: allocated afresh for each, the buffers'
// page faults cost more than the planning.
struct FrameWork {
  int frame = 0;
  FrameTable table;
  bool planned = false;                 // false: the frame stays as it is
  Rect area;                            // the changed rectangle, frame coordinates
  std::vector<PixelOptions> options;    // per pixel of area, in encoding order
  std::vector<std::uint8_t> unchanged;  // 1: shows what the screen shows already
  std::bitset<256> required;            // indices of changed pixels
  bool anyChoice = false;               // some pixel has more than one option
  bool anyUnchanged = false;

  std::vector<std::uint8_t> pixels;     // chosen, in encoding order
  std::vector<std::uint8_t> ownTable;   // red, green, blue per entry; empty: none
  std::optional<int> newTransparent;
};

// The planning's buffers, per frame pixel; one plan at a time uses them.
struct PlanBuffers {
  std::vector<std::uint32_t> look;      // the screen under the pixel
  std::vector<std::uint8_t> unchanged;
};

// The choosing's buffers, one set per thread.
struct ChoiceBuffers {
  std::vector<PixelOptions> variant;    // the plan's options, altered
  std::vector<std::uint8_t> trial;      // pixels chosen for them
};

// Plans a frame (in frame order), chooses its pixels (on any thread) and
// gives them to the frame (in frame order again).
class FrameRecoder {
public:
  FrameRecoder(const TGIFImage& image, TGIFSubImage& frame, FrameWork& work)
      : image_(image), frame_(frame), table_(work.table), codeSize_(table_.codeSize),
        colorLimit_(table_.colorLimit), transparent_(TransparentIndexOf(frame)), work_(work) {}

  // False when the frame holds indices that cannot be written, or is
  // restored to the picture before it: the painter draws such a frame
  // straight onto the screen, where its transparent pixels do not show what
  // is under them as elsewhere.
  bool Plan(const KnownScreen& screen, const Repainting& next, PlanBuffers& buffers) {
    if (transparent_ >= colorLimit_ || PlayedDisposal(frame_) == dcPrevious)
      return false;
    const int width = frame_.Width(), height = frame_.Height();
    std::vector<std::uint32_t>& look = buffers.look;
    std::vector<std::uint8_t>& unchanged = buffers.unchanged;
    look.resize(std::size_t(width) * height);
    unchanged.resize(look.size());
    work_.required.reset();
    work_.anyChoice = work_.anyUnchanged = false;
    // Each index's colour; an index without one matches no colour shown.
    std::array<std::uint32_t, 256> keyOf;
    keyOf.fill(kUnknown);
    for (int i = 0; i < std::min(table_.count, 256); ++i)
      keyOf[std::size_t(i)] = table_.Key(i);
    const TDisposalCode disposal = PlayedDisposal(frame_);
    const bool clears = disposal == dcBackground;
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = std::as_const(frame_).RowAt(y);
      const int sy = frame_.Top() + y;
      std::uint32_t* const shownRow = look.data() + std::size_t(y) * width;
      std::uint8_t* const sameRow = unchanged.data() + std::size_t(y) * width;
      screen.CopyRow(frame_.Left(), sy, width, shownRow);
      // Kept pixels come and go at random in a dithered picture: the row's
      // extent is found without branching on them.
      int first = width, last = -1, highest = 0;
      for (int x = 0; x < width; ++x) {
        const int index = row[x];
        highest = std::max(highest, index);
        const std::uint32_t shown = shownRow[x];
        // Colours lie below kCleared and kUnknown; keyOf holds no other.
        const bool same = index == transparent_ || (keyOf[index] == shown && shown < kCleared);
        sameRow[x] = same;
        // Clearing must still reach what the frame leaves, but a transparent
        // pixel over a cleared one leaves nothing, and what the next frame
        // paints over need not be cleared.
        const bool keep = !same || (clears && !(index == transparent_ && shown == kCleared) &&
                                    !next.Paints(frame_.Left() + x, sy));
        first = keep && first == width ? x : first;
        last = keep ? x : last;
      }
      if (highest >= colorLimit_)
        return false;
      if (last >= 0) {
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
      }
    }
    // Nothing changes: one pixel keeps the frame's time.
    work_.area = right < 0 ? Rect{0, 0, 1, 1} : Rect{left, top, right + 1, bottom + 1};
    if (!InsideScreen(image_, frame_))
      work_.area = Rect{0, 0, width, height};

    // The first index of every colour of the table, for pixels that may
    // show the screen's colour with another entry.
    ColorIndex firstIndexOf;
    for (int i = table_.count - 1; i >= 0; --i)
      if (i < colorLimit_ && i != transparent_)
        firstIndexOf.Set(table_.Key(i), i);
    // An unchanged pixel that is not transparent shows its own colour.
    std::array<int, 256> sameAs;
    for (int i = 0; i < 256; ++i)
      sameAs[std::size_t(i)] = keyOf[std::size_t(i)] == kUnknown ? -1 : firstIndexOf.Find(keyOf[std::size_t(i)]);

    const Rect& area = work_.area;
    work_.options.resize(std::size_t(area.Width()) * std::size_t(area.Height()));
    work_.unchanged.resize(work_.options.size());
    std::size_t i = 0;
    for (const int ry : EncodedRowOrder(area.Height(), frame_.Interlaced())) {
      const int y = area.top + ry;
      const std::uint8_t* row = std::as_const(frame_).RowAt(y);
      for (int x = area.left; x < area.right; ++x, ++i) {
        const std::size_t at = std::size_t(y) * width + x;
        PixelOptions& pixel = work_.options[i];
        pixel = PixelOptions{};
        pixel.index[0] = row[x];
        work_.unchanged[i] = unchanged[at];
        if (!unchanged[at]) {
          work_.required.set(row[x]);
          continue;
        }
        const int same = row[x] != transparent_ ? sameAs[row[x]]
                         : look[at] != kUnknown && look[at] != kCleared ? firstIndexOf.Find(look[at]) : -1;
        // Without the loops of Add: this runs for every unchanged pixel.
        if (same >= 0 && same != row[x])
          pixel.index[pixel.count++] = std::uint8_t(same);
        if (transparent_ >= 0 && transparent_ != row[x] && transparent_ != same)
          pixel.index[pixel.count++] = std::uint8_t(transparent_);
        work_.anyUnchanged = true;
        work_.anyChoice |= pixel.count > 1;
      }
    }
    return true;
  }

  // Chooses the pixels, with a new transparent index or a small table of
  // the frame's own where either is smaller. Reads only the frame and its
  // plan: other frames may be taking their pixels meanwhile.
  void Choose() {
    thread_local ChoiceBuffers buffers;
    std::vector<std::uint8_t>& pixels = work_.pixels;
    std::vector<std::uint8_t>& trial = buffers.trial;
    std::vector<PixelOptions>& variant = buffers.variant;
    std::size_t size = ChoosePixelsForLzw(work_.options, codeSize_, pixels, transparent_);
    auto keepIfSmaller = [&](std::size_t trialSize, bool onTie = false) {
      if (trialSize > size || (trialSize == size && !onTie))
        return false;
      size = trialSize;
      pixels.swap(trial);
      return true;
    };
    // Transparent holes break the strings of a dithered picture: unchanged
    // pixels may do better keeping a colour, or else all being holes.
    // Without a choice, every variant is the pixels as they are.
    if (work_.anyChoice) {
      if (transparent_ >= 0) {
        WithoutTransparent(variant);
        keepIfSmaller(ChoosePixelsForLzw(variant, codeSize_, trial));
      }
      keepIfSmaller(PixelsAsTheyAre(trial));
      if (transparent_ >= 0) {
        UnchangedAs(transparent_, variant);
        keepIfSmaller(ChoosePixelsForLzw(variant, codeSize_, trial));
      }
    }
    std::optional<int>& newTransparent = work_.newTransparent;
    newTransparent.reset();
    const std::size_t controlCost = frame_.ControlBlock() ? 0 : kControlBlockBytes;
    if (transparent_ < 0 && work_.anyUnchanged) {
      if (const std::optional<int> slot = FreeSlot()) {
        variant = work_.options;
        for (std::size_t i = 0; i < variant.size(); ++i)
          if (work_.unchanged[i])
            variant[i].Add(*slot);
        // On a tie too: a frame left with nothing opaque can then go.
        if (keepIfSmaller(ChoosePixelsForLzw(variant, codeSize_, trial, *slot) + controlCost, true))
          newTransparent = slot;
        UnchangedAs(*slot, variant);
        if (keepIfSmaller(ChoosePixelsForLzw(variant, codeSize_, trial) + controlCost, true))
          newTransparent = slot;
      }
    }
    // A table of the frame's own is part of what it costs.
    if (frame_.LocalMap().Count() > 0)
      size += std::size_t(3) << frame_.LocalMap().Depth();
    std::vector<std::uint8_t>& ownTable = work_.ownTable;
    ownTable.clear();
    if (TryOwnTable(size, controlCost, variant, trial, ownTable)) {
      pixels.swap(trial);
      newTransparent = int(ownTable.size() / 3) - 1;
    }
  }

  // Gives the frame the chosen pixels, table and transparent index; the
  // global table grows where that index lies past it.
  void Commit(TGIFImage& image) {
    const std::vector<std::uint8_t>& pixels = work_.pixels;
    const std::vector<std::uint8_t>& ownTable = work_.ownTable;
    const std::optional<int>& newTransparent = work_.newTransparent;
    CropFrame(frame_, work_.area);
    std::size_t i = 0;
    for (const int y : EncodedRowOrder(frame_.Height(), frame_.Interlaced())) {
      std::copy_n(pixels.begin() + std::ptrdiff_t(i), frame_.Width(), frame_.RowAt(y));
      i += std::size_t(frame_.Width());
    }
    if (!ownTable.empty()) {
      frame_.LocalMap().LoadFromTable(ownTable, int(ownTable.size() / 3));
    } else if (newTransparent) {
      TGIFColorMap& map =
          frame_.LocalMap().Count() > 0 ? static_cast<TGIFColorMap&>(frame_.LocalMap()) : image.GlobalMap();
      while (map.Count() <= *newTransparent)
        map.Append(RGB(0, 0, 0));
    }
    if (newTransparent) {
      if (!frame_.ControlBlock())
        frame_.Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(frame_));
      SetPlayedTransparency(frame_, true, *newTransparent);
    }
    frame_.DropBitmap();
  }

private:
  // A table of only the colours the changed pixels show, and a transparent
  // entry last that every unchanged pixel may take: shorter codes where a
  // frame changes few colours. True with the pixels and the table (red,
  // green, blue per entry) when that beats size; rgb is left alone
  // otherwise.
  bool TryOwnTable(std::size_t size, std::size_t controlCost, std::vector<PixelOptions>& options,
                   std::vector<std::uint8_t>& pixels, std::vector<std::uint8_t>& rgb) const {
    std::array<int, 256> slot;
    slot.fill(-1);
    int count = 0;
    std::vector<std::uint8_t> colors;
    for (int i = 0; i < 256; ++i) {
      if (!work_.required.test(std::size_t(i)))
        continue;
      if (i >= table_.count)
        return false; // a pixel without a colour
      slot[std::size_t(i)] = count++;
      colors.insert(colors.end(), table_.rgb + i * 3, table_.rgb + i * 3 + 3);
    }
    const int transparent = count++;
    const int depth = std::max(1, int(std::bit_width(unsigned(count - 1))));
    if (depth >= codeSize_)
      return false;
    if (transparent_ >= 0)
      slot[std::size_t(transparent_)] = transparent;
    options.resize(work_.options.size());
    for (std::size_t i = 0; i < options.size(); ++i) {
      const PixelOptions& from = work_.options[i];
      PixelOptions& to = options[i];
      to.count = 0;
      if (work_.unchanged[i])
        to.Add(transparent);
      for (int o = 0; o < from.count; ++o)
        if (slot[from.index[o]] >= 0)
          to.Add(slot[from.index[o]]);
    }
    const std::size_t own = ChoosePixelsForLzw(options, depth, pixels, transparent) + (std::size_t(3) << depth) +
                            (transparent_ >= 0 ? 0 : controlCost);
    if (own >= size)
      return false;
    colors.insert(colors.end(), {0, 0, 0});
    rgb = std::move(colors);
    return true;
  }

  // The choices look only a few pixels ahead: the pixels as they are may
  // still pack tighter. Their size as the choice tells it.
  std::size_t PixelsAsTheyAre(std::vector<std::uint8_t>& pixels) const {
    const std::vector<PixelOptions>& options = work_.options;
    pixels.resize(options.size());
    for (std::size_t i = 0; i < options.size(); ++i)
      pixels[i] = options[i].index[0];
    return StandardLzwSize(pixels.data(), pixels.size(), codeSize_);
  }

  // Every unchanged pixel takes index, one of its options: the choices,
  // looking only a few pixels ahead, may scatter what packs best as one
  // plain hole.
  void UnchangedAs(int index, std::vector<PixelOptions>& variant) const {
    variant = work_.options;
    for (std::size_t i = 0; i < variant.size(); ++i)
      if (work_.unchanged[i])
        variant[i] = PixelOptions{1, {std::uint8_t(index)}};
  }

  // The options without the transparent index wherever a colour can stand
  // in for it.
  void WithoutTransparent(std::vector<PixelOptions>& opaque) const {
    const std::vector<PixelOptions>& options = work_.options;
    opaque.resize(options.size());
    for (std::size_t i = 0; i < options.size(); ++i) {
      const PixelOptions& from = options[i];
      PixelOptions& to = opaque[i];
      // The options are distinct already: no need for Add's check.
      to.count = 0;
      for (int o = 0; o < from.count; ++o)
        if (from.index[o] != transparent_)
          to.index[to.count++] = from.index[o];
      if (to.count == 0)
        to = from;
    }
  }

  // An index of the table that no changed pixel shows; else the entry after
  // the last where the written table has room for it (it is padded to a
  // power of two anyway): a transparent index lies within the table.
  std::optional<int> FreeSlot() const {
    for (int i = 0; i < std::min(colorLimit_, table_.count); ++i)
      if (!work_.required.test(std::size_t(i)))
        return i;
    if (table_.count < (1 << codeSize_) && !work_.required.test(std::size_t(table_.count)))
      return table_.count;
    return std::nullopt;
  }

  const TGIFImage& image_;
  TGIFSubImage& frame_;
  const FrameTable& table_;
  const int codeSize_;
  const int colorLimit_;
  const int transparent_;
  FrameWork& work_;
};

// Frame work handed back once a frame took its pixels, for a later frame.
class FrameWorkPool {
public:
  std::unique_ptr<FrameWork> Take() {
    const std::lock_guard lock(mutex_);
    if (spare_.empty())
      return std::make_unique<FrameWork>();
    std::unique_ptr<FrameWork> work = std::move(spare_.back());
    spare_.pop_back();
    return work;
  }
  void Give(std::unique_ptr<FrameWork> work) {
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(work));
  }

private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<FrameWork>> spare_;
};

} // namespace

void RecodeChangedAreas(TGIFImage& image) {
  TGIFImageList& frames = image.Frames();
  const int restart = RestartFrame(image);
  // The pass ends at an empty frame: what follows is never shown.
  int end = 0;
  while (end < frames.Count() && !frames[end].IsEmpty())
    ++end;
  // What the end of a pass leaves for the next one: the end of the first.
  // Each pixel ends as a frame of the pass left it or as it was before the
  // restart frame, so a pass that starts from that end ends the same.
  const StartTables tables(image);
  KnownScreen afterPass(image.Width(), image.Height());
  for (int k = 0; k < end; ++k)
    afterPass.Play(frames[k], tables.Of(frames[k]), WholeOf(frames[k]));

  // A frame restored to the picture before it, where that picture is the
  // cleared screen, is restored to the background instead: the screen goes
  // on the same, and such a frame can then be recoded like any other.
  KnownScreen beforeFrame(image.Width(), image.Height());
  for (int k = 0; k < end; ++k) {
    TGIFSubImage& frame = frames[k];
    if (k == restart)
      beforeFrame.KeepWhereEqual(afterPass);
    if (PlayedDisposal(frame) == dcPrevious && beforeFrame.ClearedUnder(frame))
      SetPlayedDisposal(frame, dcBackground);
    beforeFrame.Play(frame, tables.Of(frame), WholeOf(frame));
  }
  if (end == 0)
    return;

  // Frames are planned in order against the screen before them; their
  // pixels are chosen on several threads, and given to the frames in order.
  KnownScreen screen(image.Width(), image.Height());
  PlanBuffers buffers;
  FrameWorkPool pool;
  WorkAhead<std::unique_ptr<FrameWork>> ahead(
      0, end - 1,
      [&](std::int64_t position) {
        const int k = int(position);
        TGIFSubImage& frame = frames[k];
        if (k == restart)
          screen.KeepWhereEqual(afterPass);
        // The last frame's clearing is what the next pass starts from.
        const Repainting next = k + 1 < end ? Repainting(frames[k + 1], tables.Of(frames[k + 1])) : Repainting();
        // Keeping the picture lets this frame and the next leave out what
        // they repeat.
        if (PlayedDisposal(frame) == dcBackground && k + 1 < end && screen.ClearingIsRepainted(frame, next))
          SetPlayedDisposal(frame, dcNone);
        std::unique_ptr<FrameWork> work = pool.Take();
        work->frame = k;
        work->table = tables.Of(frame);
        work->planned = FrameRecoder(image, frame, *work).Plan(screen, next, buffers);
        // The frame after recoding shows the same within its area, and
        // clears no more than that.
        screen.Play(frame, work->table, work->planned ? work->area : WholeOf(frame));
        return work;
      },
      [&](std::unique_ptr<FrameWork>& work) {
        if (work->planned)
          FrameRecoder(image, frames[work->frame], *work).Choose();
      });
  for (int k = 0; k < end; ++k) {
    std::unique_ptr<FrameWork> work = ahead.Next();
    if (work->planned)
      FrameRecoder(image, frames[k], *work).Commit(image);
    pool.Give(std::move(work));
  }
}

} // namespace avuz
