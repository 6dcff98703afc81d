/*
 * Moves the frames' colours onto one global table sorted by use, and returns how many colours came
 * to show another colour. Pixels are counted per colour table on worker threads, unused entries
 * are dropped, and entries of the same colour in different tables are merged. The most used
 * colours become the new table: up to 256, or 255 when some frame shows transparency. Each colour
 * that does not fit takes the kept colour with the nearest channel sum. Execute runs Count,
 * DropUnused, MergeIdentical, BuildTable, Apply and Remap in that order, each reading what the one
 * before left in histograms_, combined_ and table_.
 */
#include "optimize/color_map_optimizer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "common/cancellation.h"
#include "common/work_ahead.h"
#include "gif/frame_playback.h"
#include "gif/painter_hold.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"

namespace avuz {

struct TColorMapOptimizer::THistogramEntry {
  // Pixels of this colour; -1 once dropped as unused. 64 bits: the merged
  // counts of many tables add up.
  std::int64_t Uses = 0;
  int OldIndex = 0;
  // 256 lies past any index and means none assigned yet. It is kept only by entries dropped as
  // unused, which Remap skips.
  int NewIndex = 256;
  // Red, green, blue as one number, red in the low byte.
  std::uint32_t ColorKey = 0;
  // The entry of the same colour this one was merged into.
  THistogramEntry* Survivor = nullptr;
};

// One colour table and the frames drawn with it. All frames on the global table share a single
// histogram.
struct TColorMapOptimizer::THistogram {
  // Entries is sized once here and never grows: List and Survivor hold pointers into it.
  explicit THistogram(const TGIFColorMap& map) : Count(map.Count()), Entries(std::size_t(Count)) {
    for (int i = 0; i < Count; ++i) {
      const std::uint8_t* rgb = map.Data() + i * 3;
      Entries[std::size_t(i)].OldIndex = i;
      // For example, red 0x12, green 0x34 and blue 0x56 give 0x563412.
      Entries[std::size_t(i)].ColorKey = std::uint32_t(rgb[0] | rgb[1] << 8 | rgb[2] << 16);
      List.push_back(&Entries[std::size_t(i)]);
    }
  }

  int Count;
  std::vector<TGIFSubImage*> Frames;
  std::vector<THistogramEntry> Entries;
  // Entries in the order DropUnused sorts them, most used first.
  std::vector<THistogramEntry*> List;
};

namespace {

// The colour distance used is the difference of these sums: from 0 up to 765 for black against
// white.
int ChannelSum(const std::uint8_t* rgb) { return rgb[0] + rgb[1] + rgb[2]; }

} // namespace

TColorMapOptimizer::TColorMapOptimizer(TGIFImage& image, const std::atomic<bool>* stop)
    : image_(image), stop_(stop) {}

TColorMapOptimizer::~TColorMapOptimizer() = default;

void TColorMapOptimizer::Execute() {
  TPainterHold hold(image_);
  // The painter restores to the background colour: it must survive the
  // new table, which only keeps colours that pixels show.
  std::optional<TColor> background;
  // The header's index must lie within the old table to name a colour worth keeping.
  if (image_.Header().BackgroundIndex() < image_.GlobalMap().Count() && UsesBackgroundColor(image_))
    background = image_.BackgroundColor();
  Count();
  DropUnused();
  MergeIdentical();
  BuildTable();
  Apply();
  Remap();
  if (background)
    KeepBackground(*background);
  // Pixels and tables changed under the cached pictures, so the caches are dropped.
  for (const auto& frame : image_.Frames()) {
    frame->DropBitmap();
    frame->ResetFramePalette();
  }
}

namespace {

using IndexCounts = std::array<std::uint64_t, 256>;

// How often each index occurs among the pixels; four tables side by side so
// that runs of one index do not wait on their own increments.
IndexCounts CountIndices(const std::uint8_t* pixel, std::size_t count) {
  // Each partial count gets at most a quarter of the pixels between flushes, 2^29, which fits 32
  // bits.
  std::array<std::array<std::uint32_t, 256>, 4> partial{};
  IndexCounts counts{};
  auto flush = [&] {
    for (auto& table : partial)
      for (std::size_t v = 0; v < 256; ++v)
        counts[v] += std::exchange(table[v], 0);
  };
  // A flush before a partial count could overflow.
  constexpr std::size_t kFlushEvery = std::size_t(1) << 31;
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    ++partial[0][pixel[i]];
    ++partial[1][pixel[i + 1]];
    ++partial[2][pixel[i + 2]];
    ++partial[3][pixel[i + 3]];
    // i steps by 4 from 0, so this holds at i = 2^31 - 4, right after pixel 2^31 - 1 is counted.
    if ((i & (kFlushEvery - 1)) == kFlushEvery - 4)
      flush();
  }
  // The last 0 to 3 pixels; for 10 pixels, the loop takes 8 and this takes 2.
  for (; i < count; ++i)
    ++partial[0][pixel[i]];
  flush();
  return counts;
}

struct CountedFrame {
  TGIFSubImage* frame = nullptr;
  IndexCounts counts{};
};

} // namespace

void TColorMapOptimizer::Count() {
  usesTransparency_ = false;
  // The frames in the order they are counted: those on the global table,
  // then each with a table of its own. Their pixels are counted on other
  // threads, the histograms filled here in that order.
  std::vector<TGIFSubImage*> order;
  // With no global table, frames without a table of their own are not counted, and so are not
  // remapped.
  if (image_.GlobalMap().Count() > 0)
    for (const auto& frame : image_.Frames())
      if (!frame->IsEmpty() && frame->LocalMap().Count() == 0)
        order.push_back(frame.get());
  const std::size_t onGlobal = order.size();
  for (const auto& frame : image_.Frames())
    if (!frame->IsEmpty() && frame->LocalMap().Count() > 0)
      order.push_back(frame.get());
  if (order.empty())
    return;
  // Filled by every frame on the global table in turn, then stored once the last of them is
  // counted, ahead of the local histograms.
  auto global = onGlobal > 0 ? std::make_unique<THistogram>(image_.GlobalMap()) : nullptr;
  WorkAhead<CountedFrame> counted(
      0, std::int64_t(order.size()) - 1, [&](std::int64_t i) { return CountedFrame{order[std::size_t(i)], {}}; },
      [](CountedFrame& item) {
        const TGIFSubImage& frame = *item.frame;
        item.counts = CountIndices(frame.Indices(), frame.IndicesSize());
      });
  // Next hands the counts back in order, so the histograms fill in the same order whatever thread
  // counted them. The stop check comes between frames.
  for (std::size_t i = 0; i < order.size(); ++i) {
    ThrowIfStopped(stop_);
    const CountedFrame item = counted.Next();
    if (i < onGlobal) {
      CountFrame(*global, *item.frame, item.counts);
      if (i + 1 == onGlobal)
        histograms_.push_back(std::move(global));
      continue;
    }
    auto local = std::make_unique<THistogram>(item.frame->LocalMap());
    CountFrame(*local, *item.frame, item.counts);
    histograms_.push_back(std::move(local));
  }
}

// Adds a frame's counts to its histogram, leaving out the transparent index. Indices past the
// table are set to 0 and recorded in repairedIndices_. Transparency is switched off on a frame
// whose pixels never show the transparent index.
void TColorMapOptimizer::CountFrame(THistogram& histogram, TGIFSubImage& frame, const IndexCounts& counts) {
  histogram.Frames.push_back(&frame);
  const int transparent = TransparentIndexOf(frame);
  bool showsTransparent = false, repaired = false;
  const std::size_t n = frame.IndicesSize();
  std::int64_t mostUses = 0;
  for (const THistogramEntry& entry : histogram.Entries)
    mostUses = std::max(mostUses, entry.Uses);
  bool beyondTable = false;
  for (int v = histogram.Count; v < 256; ++v)
    beyondTable |= v != transparent && counts[std::size_t(v)] > 0;
  // For example, with 100 uses already and 1000 pixels the sum stays far below the cap, so the
  // counts can be added whole.
  if (!beyondTable && mostUses + std::int64_t(n) < std::numeric_limits<std::int32_t>::max()) {
    // No pixel to repair and no count that can reach the cap: the counts
    // are the histogram's.
    for (int v = 0; v < histogram.Count; ++v)
      if (v != transparent)
        histogram.Entries[std::size_t(v)].Uses += std::int64_t(counts[std::size_t(v)]);
    showsTransparent = transparent >= 0 && counts[std::size_t(transparent)] > 0;
  } else {
    std::uint8_t* pixel = frame.Indices();
    for (std::size_t i = 0; i < n; ++i) {
      if (pixel[i] == transparent) {
        showsTransparent = true;
        continue;
      }
      // Such a pixel is counted as index 0, and its old index counts later as one mapped colour.
      if (pixel[i] >= histogram.Count) {
        repairedIndices_.set(pixel[i]);
        pixel[i] = 0;
        repaired = true;
      }
      std::int64_t& uses = histogram.Entries[pixel[i]].Uses;
      // Counting stops at the 32-bit cap, which still ranks this entry first.
      if (++uses == std::numeric_limits<std::int32_t>::max())
        break;
    }
  }
  if (repaired)
    frame.Diagnose(1, "Color not in color table");
  if (transparent >= 0 && !showsTransparent) {
    SetPlayedTransparency(frame, false, 0);
  }
  usesTransparency_ |= showsTransparent;
}

void TColorMapOptimizer::DropUnused() {
  std::size_t kept = 0;
  for (const auto& histogram : histograms_) {
    auto& list = histogram->List;
    std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->Uses > b->Uses; });
    // After the sort, the zero-use entries form the tail. A stable sort keeps old index order
    // among equal counts.
    const auto firstUnused = std::find_if(list.begin(), list.end(), [](auto* entry) { return entry->Uses == 0; });
    for (auto it = firstUnused; it != list.end(); ++it)
      (*it)->Uses = -1;
    list.erase(firstUnused, list.end());
    kept += list.size();
  }
  // Each table's kept entries, one table after another, in the order of histograms_.
  combined_.reserve(kept);
  for (const auto& histogram : histograms_)
    combined_.insert(combined_.end(), histogram->List.begin(), histogram->List.end());
}

// Sorting by colour puts equal colours side by side. Because the sort is stable, the first one
// from the earliest table in combined_ takes the others' uses.
void TColorMapOptimizer::MergeIdentical() {
  std::stable_sort(combined_.begin(), combined_.end(), [](auto* a, auto* b) { return a->ColorKey > b->ColorKey; });
  THistogramEntry* survivor = nullptr;
  for (THistogramEntry* entry : combined_) {
    if (survivor && entry->ColorKey == survivor->ColorKey) {
      survivor->Uses += entry->Uses;
      entry->Uses = 0;
      entry->Survivor = survivor;
    } else {
      survivor = entry;
    }
  }
}

void TColorMapOptimizer::BuildTable() {
  // Merged entries now hold 0 uses and sort after their survivors, which hold more.
  std::stable_sort(combined_.begin(), combined_.end(), [](auto* a, auto* b) { return a->Uses > b->Uses; });
  // One entry stays free for the transparent pixels.
  const int limit = usesTransparency_ ? 255 : 256;
  finalCount_ = 0;
  // A run of used entries up to the limit gets the new indices; everything after it gets no slot
  // of its own.
  while (finalCount_ < int(combined_.size()) && finalCount_ < limit && combined_[std::size_t(finalCount_)]->Uses > 0)
    ++finalCount_;
  for (int i = 0; i < finalCount_; ++i) {
    THistogramEntry& entry = *combined_[std::size_t(i)];
    entry.NewIndex = i;
    table_[std::size_t(i) * 3 + 0] = std::uint8_t(entry.ColorKey);
    table_[std::size_t(i) * 3 + 1] = std::uint8_t(entry.ColorKey >> 8);
    table_[std::size_t(i) * 3 + 2] = std::uint8_t(entry.ColorKey >> 16);
  }
  // Pixels beyond their table showed no colour of it; now they show one.
  mappedColors_ = int(repairedIndices_.count());
  // Survivors sort before the entries merged into them, so a survivor's NewIndex is set before it
  // is read here.
  for (std::size_t i = std::size_t(finalCount_); i < combined_.size(); ++i) {
    THistogramEntry& entry = *combined_[i];
    if (entry.Survivor) {
      entry.NewIndex = entry.Survivor->NewIndex;
      continue;
    }
    const std::uint8_t rgb[3] = {std::uint8_t(entry.ColorKey), std::uint8_t(entry.ColorKey >> 8),
                                 std::uint8_t(entry.ColorKey >> 16)};
    // Any kept colour is nearer than none.
    int best = 766;
    // 766 exceeds any distance, so the first kept colour always replaces it; later colours win
    // only when strictly nearer.
    for (int k = 0; k < finalCount_; ++k) {
      const int distance = std::abs(ChannelSum(rgb) - ChannelSum(&table_[std::size_t(k) * 3]));
      if (distance < best) {
        best = distance;
        entry.NewIndex = k;
      }
    }
    ++mappedColors_;
  }
  transparentSlot_ = -1;
  // The transparent entry goes right after the kept colours, so the count of 255 leaves it room.
  if (usesTransparency_) {
    transparentSlot_ = finalCount_;
    table_[std::size_t(finalCount_) * 3 + 0] = table_[std::size_t(finalCount_) * 3 + 1] =
        table_[std::size_t(finalCount_) * 3 + 2] = 0;
    ++finalCount_;
  }
}

// The frames lose their own tables, and all of them then read the new global one.
void TColorMapOptimizer::Apply() {
  for (const auto& frame : image_.Frames())
    frame->LocalMap().Reset();
  image_.GlobalMap().LoadFromTable(table_, finalCount_);
  image_.GlobalMap().MarkSorted();
}

// Builds one old-to-new map per table and applies it to the pixels of every frame counted with
// that table.
void TColorMapOptimizer::Remap() {
  struct Remapping {
    TGIFSubImage* frame;
    std::array<std::uint8_t, 256> map;
  };
  std::vector<Remapping> remappings;
  for (const auto& histogram : histograms_) {
    // Unused entries keep 0: no pixel shows them, since CountFrame repaired indices past the table
    // to 0.
    std::array<std::uint8_t, 256> map{};
    for (const THistogramEntry& entry : histogram->Entries)
      if (entry.NewIndex < 256)
        map[std::size_t(entry.OldIndex)] = std::uint8_t(entry.NewIndex);
    for (TGIFSubImage* frame : histogram->Frames) {
      std::array<std::uint8_t, 256> frameMap = map;
      // Every frame's transparent index moves to the shared slot, whichever index it had before.
      if (usesTransparency_ && TransparentIndexOf(*frame) >= 0) {
        frameMap[std::size_t(TransparentIndexOf(*frame))] = std::uint8_t(transparentSlot_);
        SetPlayedTransparency(*frame, true, transparentSlot_);
      }
      remappings.push_back({frame, frameMap});
    }
  }
  if (remappings.empty())
    return;
  // The pixels of several frames at once on other threads.
  WorkAhead<const Remapping*> remapped(
      0, std::int64_t(remappings.size()) - 1, [&](std::int64_t i) { return &remappings[std::size_t(i)]; },
      [](const Remapping*& remapping) {
        TGIFSubImage& frame = *remapping->frame;
        std::uint8_t* pixel = frame.Indices();
        for (std::size_t i = 0, n = frame.IndicesSize(); i < n; ++i)
          pixel[i] = remapping->map[pixel[i]];
      });
  // The stop check comes between frames; a frame already remapped stays remapped.
  for (std::size_t i = 0; i < remappings.size(); ++i) {
    ThrowIfStopped(stop_);
    remapped.Next();
  }
}

// The background colour goes back into the table if it left it, by appending it while there is
// room, and the header is pointed at it.
void TColorMapOptimizer::KeepBackground(TColor background) {
  TGIFColorMap& global = image_.GlobalMap();
  int index = global.Find(background);
  if (index < 0 && global.Count() < TGIFColorMap::MaxCount)
    index = global.Append(background);
  if (index < 0) {
    // A full table: the background shows another colour.
    ++mappedColors_;
    return;
  }
  image_.Header().SetBackgroundIndex(index);
}

// Returns the count of colours that now show another colour: repaired indices, colours that did
// not fit the table, and a background that could not be kept.
int RunColorMapOptimizer(TGIFImage& image, const std::atomic<bool>* stop) {
  TColorMapOptimizer optimizer(image, stop);
  optimizer.Execute();
  return optimizer.MappedColors();
}

} // namespace avuz
