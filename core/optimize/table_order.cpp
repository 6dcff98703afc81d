#include "optimize/table_order.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "gif/frame_playback.h"
#include "gif/gif_image.h"
#include "gif/gif_text_blocks.h"
#include "gif/lzw_encoder.h"

namespace avuz {

namespace {

// The values a frame on the global table holds, and how many pixels.
struct FrameValues {
  std::bitset<256> values;
  std::size_t pixels = 0;
};

// order[position] = the entry placed there.
using Order = std::vector<int>;

// Codes beyond the first few thousand are twelve bits wide whatever the
// code size: a frame's pixels, so capped, weigh its code size.
constexpr std::size_t kNarrowedCodes = 4096;

std::size_t Cost(const std::vector<FrameValues>& frames, const Order& order, int depth) {
  std::array<int, 256> position;
  std::iota(position.begin(), position.end(), 0);
  for (std::size_t p = 0; p < order.size(); ++p)
    position[std::size_t(order[p])] = int(p);
  std::size_t cost = 0;
  for (const FrameValues& frame : frames) {
    int highest = 0;
    for (int value = 0; value < 256; ++value)
      if (frame.values.test(std::size_t(value)))
        highest = std::max(highest, position[std::size_t(value)]);
    cost += std::min(frame.pixels, kNarrowedCodes) * std::size_t(NarrowedCodeSize(depth, highest));
  }
  return cost;
}

// Entries shown by more frames first, then by more pixels.
Order ByFramesShowing(const std::vector<FrameValues>& frames, const std::vector<std::size_t>& uses, int count) {
  std::vector<int> showing(std::size_t(count), 0);
  for (const FrameValues& frame : frames)
    for (int i = 0; i < count; ++i)
      showing[std::size_t(i)] += frame.values.test(std::size_t(i));
  Order order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return std::pair(showing[std::size_t(a)], uses[std::size_t(a)]) >
           std::pair(showing[std::size_t(b)], uses[std::size_t(b)]);
  });
  return order;
}

// The values of the frame with the fewest first, then what the next fewest
// add: each frame's values lie as low as the frames with fewer allow.
Order FewestFirst(const std::vector<FrameValues>& frames, const std::vector<std::size_t>& uses, int count) {
  std::vector<const FrameValues*> sorted;
  for (const FrameValues& frame : frames)
    sorted.push_back(&frame);
  std::stable_sort(sorted.begin(), sorted.end(), [](const FrameValues* a, const FrameValues* b) {
    return a->values.count() < b->values.count();
  });
  Order order;
  std::bitset<256> placed;
  auto place = [&](const std::bitset<256>& values) {
    std::vector<int> added;
    for (int i = 0; i < count; ++i)
      if (values.test(std::size_t(i)) && !placed.test(std::size_t(i)))
        added.push_back(i);
    std::stable_sort(added.begin(), added.end(), [&](int a, int b) { return uses[std::size_t(a)] > uses[std::size_t(b)]; });
    for (const int i : added) {
      order.push_back(i);
      placed.set(std::size_t(i));
    }
  };
  for (const FrameValues* frame : sorted)
    place(frame->values);
  place(std::bitset<256>().set());
  return order;
}

} // namespace

void OrderGlobalTableForNarrowCodes(TGIFImage& image) {
  TGIFColorMap& map = image.GlobalMap();
  const int count = map.Count();
  if (count <= 4)
    return; // two-bit codes at the least anyway
  const int depth = map.Depth();
  std::vector<FrameValues> frames;
  std::vector<std::size_t> uses(256, 0);
  for (const auto& frame : image.Frames()) {
    // Plain text names its colours by their global entries too.
    for (const auto& extension : frame->Extensions())
      if (dynamic_cast<const TGIFTextExtension*>(extension.get()))
        return;
    if (frame->LocalMap().Count() > 0)
      continue;
    // A transparent index beyond the table cannot be set again as it is.
    if (TransparentIndexOf(*frame) >= count)
      return;
    if (frame->IsEmpty())
      continue;
    FrameValues& values = frames.emplace_back();
    const std::uint8_t* pixel = std::as_const(*frame).Indices();
    values.pixels = frame->IndicesSize();
    for (std::size_t i = 0; i < values.pixels; ++i) {
      values.values.set(pixel[i]);
      ++uses[pixel[i]];
    }
  }
  Order best(static_cast<std::size_t>(count));
  std::iota(best.begin(), best.end(), 0);
  std::size_t bestCost = Cost(frames, best, depth);
  for (Order order : {ByFramesShowing(frames, uses, count), FewestFirst(frames, uses, count)})
    if (const std::size_t cost = Cost(frames, order, depth); cost < bestCost) {
      bestCost = cost;
      best = std::move(order);
    }
  // Values beyond the table keep theirs.
  std::array<std::uint8_t, 256> table;
  std::iota(table.begin(), table.end(), std::uint8_t(0));
  std::vector<std::uint8_t> rgb;
  bool moved = false;
  for (int p = 0; p < count; ++p) {
    const int entry = best[std::size_t(p)];
    table[std::size_t(entry)] = std::uint8_t(p);
    moved |= entry != p;
    rgb.insert(rgb.end(), map.Data() + entry * 3, map.Data() + entry * 3 + 3);
  }
  if (!moved)
    return;
  map.RemapIndices(table, nullptr);
  map.LoadFromTable(rgb, count);
  if (const int background = image.Header().BackgroundIndex(); background < count)
    image.Header().SetBackgroundIndex(table[std::size_t(background)]);
  for (const auto& frame : image.Frames())
    if (frame->LocalMap().Count() == 0)
      frame->DropBitmap();
}

} // namespace avuz
