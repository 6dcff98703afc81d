/*
 * Keeps a GIF colour table as packed red, green and blue bytes: count_ entries in use within
 * capacity_ reserved, growing in steps and never past MaxCount. Appending, removing, setting,
 * assigning and loading from a table, quads or a palette all call ContentsChanged. Find searches
 * from the front or the back depending on sorted_. SortByUsage counts how often each index is
 * used, orders the entries by falling use, remaps the pixel indices to match and drops trailing
 * unused colours. SaveToStream pads the table to the power of two that its depth, or a larger one
 * asked for, needs.
 */
#include "gif/gif_color_map.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

#include "common/gif_exception.h"
#include "common/stream.h"

namespace avuz {

namespace {

struct UsagePair {
  std::uint32_t count;
  int index;
};

// The exact quicksort whose handling of equal counts decides the order of
// equally used colours; files written before depend on that order.
void SortPairsByDecreasingUse(std::vector<UsagePair>& pairs, int lo, int hi) {
  int i;
  do {
    // Counts above the pivot move left, so the pairs end up ordered from most to least used. Equal
    // counts stay in whatever order the swaps leave them.
    const std::uint32_t pivot = pairs[std::size_t(lo + hi) / 2].count;
    i = lo;
    int j = hi;
    do {
      while (pairs[std::size_t(i)].count > pivot)
        ++i;
      while (pairs[std::size_t(j)].count < pivot)
        --j;
      if (i <= j) {
        std::swap(pairs[std::size_t(i)], pairs[std::size_t(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Recursion takes the left part, and the outer loop goes on with the right part, from i to hi.
    if (lo < j)
      SortPairsByDecreasingUse(pairs, lo, j);
    lo = i;
  } while (i < hi);
}

} // namespace

int TGIFColorMap::Depth() const {
  if (count_ == 0)
    return 0;
  // Depth is the number of bits an index needs, at least 1: 2 colours give 1, 3 give 2, and 256
  // give 8.
  return std::max(1, int(std::bit_width(unsigned(count_ - 1))));
}

void TGIFColorMap::Reserve(int count) {
  if (count < capacity_)
    return;
  // Capacity first grows to 16, then to the next multiple of 32 capped at MaxCount: 17 reserves
  // 32, and 33 reserves 64.
  capacity_ = count <= 16 ? 16 : std::min(MaxCount, (count + 31) / 32 * 32);
  entries_.resize(std::size_t(capacity_) * 3);
}

void TGIFColorMap::Reset() {
  entries_.clear();
  entries_.shrink_to_fit();
  count_ = 0;
  capacity_ = 0;
  sorted_ = false;
}

int TGIFColorMap::Append(TColor color) {
  if (count_ >= MaxCount)
    throw GIFException("Color table overflow");
  Reserve(count_ + 1);
  std::uint8_t* entry = &entries_[std::size_t(count_) * 3];
  entry[0] = GetRValue(color);
  entry[1] = GetGValue(color);
  entry[2] = GetBValue(color);
  sorted_ = false;
  ContentsChanged();
  // Answers the new entry's index, which is count_ before it grows.
  return count_++;
}

int TGIFColorMap::Find(TColor color) const {
  const std::uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  auto matches = [&](int i) {
    const std::uint8_t* entry = &entries_[std::size_t(i) * 3];
    return entry[0] == r && entry[1] == g && entry[2] == b;
  };
  // A sorted table answers the most used match, an unsorted one the last.
  if (sorted_) {
    for (int i = 0; i < count_; ++i)
      if (matches(i))
        return i;
  } else {
    for (int i = count_ - 1; i >= 0; --i)
      if (matches(i))
        return i;
  }
  return -1;
}

int TGIFColorMap::FindOrAppend(TColor color) {
  const int index = Find(color);
  return index >= 0 ? index : Append(color);
}

void TGIFColorMap::RemoveAt(int index) {
  if (index < 0 || index >= count_)
    throw GIFException("Invalid color index");
  // Later entries shift down by one, so every index past the removed one now names a different
  // colour. Pixels are not remapped here.
  std::memmove(&entries_[std::size_t(index) * 3], &entries_[std::size_t(index + 1) * 3],
               std::size_t(count_ - index - 1) * 3);
  --count_;
  sorted_ = false;
  ContentsChanged();
}

TColor TGIFColorMap::ColorAt(int index) const {
  if (count_ == 0)
    throw GIFException("Color table is empty");
  if (index < 0 || index >= count_) {
    // An out-of-range index is reported and answered with entry 0, while an empty table throws.
    Diagnose(1, "Invalid color index");
    index = 0;
  }
  const std::uint8_t* entry = &entries_[std::size_t(index) * 3];
  return RGB(entry[0], entry[1], entry[2]);
}

void TGIFColorMap::SetColorAt(int index, TColor color) {
  if (index < 0 || index >= count_)
    throw GIFException("Invalid color index");
  std::uint8_t* entry = &entries_[std::size_t(index) * 3];
  entry[0] = GetRValue(color);
  entry[1] = GetGValue(color);
  entry[2] = GetBValue(color);
  ContentsChanged();
}

void TGIFColorMap::LoadFromTable(std::span<const std::uint8_t> rgb, int count) {
  Reset();
  // count is clamped to the entries rgb really holds: 300 bytes with a count of 200 load 100.
  count = std::clamp(count, 0, std::min<int>(MaxCount, int(rgb.size() / 3)));
  if (count == 0)
    return;
  Reserve(count);
  std::memcpy(entries_.data(), rgb.data(), std::size_t(count) * 3);
  count_ = count;
  ContentsChanged();
}

void TGIFColorMap::LoadFromQuads(std::span<const std::uint8_t> quads, int count) {
  Reset();
  count = std::clamp(count, 0, std::min<int>(MaxCount, int(quads.size() / 4)));
  if (count == 0)
    return;
  Reserve(count);
  for (int i = 0; i < count; ++i) {
    // Quads are stored blue, green, red, then a fourth byte, which is dropped.
    entries_[std::size_t(i) * 3 + 0] = quads[std::size_t(i) * 4 + 2];
    entries_[std::size_t(i) * 3 + 1] = quads[std::size_t(i) * 4 + 1];
    entries_[std::size_t(i) * 3 + 2] = quads[std::size_t(i) * 4 + 0];
  }
  count_ = count;
  ContentsChanged();
}

void TGIFColorMap::LoadFromPalette(const Palette& palette) {
  Reset();
  const int count = std::min<int>(MaxCount, int(palette.size()));
  if (count == 0)
    return;
  Reserve(count);
  for (int i = 0; i < count; ++i) {
    entries_[std::size_t(i) * 3 + 0] = palette[std::size_t(i)].red;
    entries_[std::size_t(i) * 3 + 1] = palette[std::size_t(i)].green;
    entries_[std::size_t(i) * 3 + 2] = palette[std::size_t(i)].blue;
  }
  count_ = count;
  ContentsChanged();
}

Palette TGIFColorMap::ToPalette() const {
  Palette palette(static_cast<std::size_t>(count_));
  for (int i = 0; i < count_; ++i)
    palette[std::size_t(i)] = {entries_[std::size_t(i) * 3], entries_[std::size_t(i) * 3 + 1],
                               entries_[std::size_t(i) * 3 + 2], kPaletteNoCollapse};
  return palette;
}

void TGIFColorMap::Assign(const TGIFColorMap& source) {
  if (&source == this)
    return;
  entries_ = source.entries_;
  count_ = source.count_;
  capacity_ = source.capacity_;
  sorted_ = source.sorted_;
  ContentsChanged();
}

bool TGIFColorMap::SortByUsage(const std::atomic<bool>* stop) {
  // Tables of 0 or 1 colour answer false and are left unsorted.
  if (count_ <= 1)
    return false;
  // sorted_ is set before anything changes, so Find answers the first match from now on.
  sorted_ = true;

  std::vector<std::uint32_t> histogram(static_cast<std::size_t>(count_), 0);
  CountUsage(histogram, stop);
  std::vector<UsagePair> pairs(static_cast<std::size_t>(count_));
  for (int i = 0; i < count_; ++i)
    pairs[std::size_t(i)] = {histogram[std::size_t(i)], i};
  SortPairsByDecreasingUse(pairs, 0, count_ - 1);

  bool inOrder = true;
  // When use already falls with the index, the pixels and entries are left alone and true is
  // answered. Trailing unused colours are kept too.
  for (int i = 0; i < count_ && inOrder; ++i)
    inOrder = pairs[std::size_t(i)].index == i;
  if (inOrder)
    return true;

  // Pixels may hold any byte, also beyond Count: those keep their value.
  std::array<std::uint8_t, 256> table;
  std::iota(table.begin(), table.end(), 0);
  for (int position = 0; position < count_; ++position)
    table[std::size_t(pairs[std::size_t(position)].index)] = std::uint8_t(position);
  RemapIndices(table, stop);

  std::vector<std::uint8_t> reordered(entries_.size());
  for (int old = 0; old < count_; ++old)
    std::memcpy(&reordered[std::size_t(table[std::size_t(old)]) * 3], &entries_[std::size_t(old) * 3], 3);
  entries_ = std::move(reordered);

  // Unused colours go, but not the last one: an emptied local table would
  // hand its frame's pixels (all beyond it, drawn black) to the global one.
  for (int position = 1; position < count_; ++position) {
    // The pairs are sorted, so every colour from the first unused one on is unused, and count_
    // stops there, never below 1.
    if (pairs[std::size_t(position)].count == 0) {
      count_ = position;
      break;
    }
  }
  ContentsChanged();
  return true;
}

void TGIFColorMap::SaveToStream(Stream& stream, int depth) const {
  if (count_ == 0)
    return;
  // Zeros pad the table to 3 << depth bytes, using the larger depth: 5 colours asked at depth 2
  // have depth 3 and write 24 bytes.
  std::vector<std::uint8_t> padded(std::size_t(3) << std::max(Depth(), depth), 0);
  std::memcpy(padded.data(), entries_.data(), std::size_t(count_) * 3);
  stream.Write(padded.data(), padded.size());
}

void TGIFColorMap::LoadFromStream(Stream& stream, int count) {
  Reset();
  Reserve(count);
  stream.ReadChecked(entries_.data(), std::size_t(count) * 3);
  count_ = count;
}

} // namespace avuz
