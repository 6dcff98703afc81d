/*
 * Gives each frame on the global table a local table of only its colours where that pays.
 * TryOwnTable counts the frame's indices and remaps them, by falling use, onto a table just deep
 * enough. It keeps the change only if the remapped LZW data plus the table's bytes come out
 * smaller than the frame's data on the global table. GiveFramesSmallTables runs it for each frame,
 * then drops a global table that no frame and no background still needs.
 */
#include "optimize/small_tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "gif/frame_playback.h"
#include "gif/gif_image.h"
#include "gif/lzw_encoder.h"
#include "optimize/lzw_pixel_choice.h"

namespace avuz {

namespace {

// Returns the smallest depth from 1 whose power of two holds count entries: 2 gives 1, and 5 gives
// 3.
int DepthFor(int count) {
  int depth = 1;
  while ((1 << depth) < count)
    ++depth;
  return depth;
}

// The frame's pixels in encoding order.
std::size_t EncodedSize(const TGIFSubImage& frame, const std::array<int, 256>* remap, int codeSize) {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(frame.IndicesSize());
  for (const int y : EncodedRowOrder(frame.Height(), frame.Interlaced())) {
    const std::uint8_t* row = frame.RowAt(y);
    for (int x = 0; x < frame.Width(); ++x)
      pixels.push_back(std::uint8_t(remap ? (*remap)[row[x]] : row[x]));
  }
  return StandardLzwSize(pixels.data(), pixels.size(), codeSize);
}

void TryOwnTable(TGIFImage& image, TGIFSubImage& frame, int globalCodeSize) {
  const TGIFColorMap& global = image.GlobalMap();
  const int transparent = TransparentIndexOf(frame);
  std::array<std::uint32_t, 256> uses{};
  const std::uint8_t* pixel = std::as_const(frame).Indices();
  for (std::size_t i = 0, n = frame.IndicesSize(); i < n; ++i)
    ++uses[pixel[i]];
  // The transparent index needs an entry even where no pixel shows it.
  if (transparent >= 0)
    uses[std::size_t(transparent)] = std::max<std::uint32_t>(uses[std::size_t(transparent)], 1);
  std::vector<int> shown;
  for (int i = 0; i < 256; ++i)
    if (uses[std::size_t(i)] > 0) {
      // A pixel without a colour cannot be moved to a table of its own.
      if (i >= global.Count() && i != transparent)
        return;
      shown.push_back(i);
    }
  // The smallest encoding writes the global table's frames with codes only
  // as wide as their highest index needs.
  globalCodeSize = NarrowedCodeSize(globalCodeSize, shown.back());
  const int depth = DepthFor(int(shown.size()));
  if (depth >= globalCodeSize)
    return;
  // The most used colours take the lowest slots; ties keep index order.
  std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) { return uses[std::size_t(a)] > uses[std::size_t(b)]; });
  std::array<int, 256> remap{};
  std::vector<std::uint8_t> rgb;
  for (std::size_t slot = 0; slot < shown.size(); ++slot) {
    const int index = shown[slot];
    remap[std::size_t(index)] = int(slot);
    // A transparent index beyond the global table gets a black entry, since its pixels show no
    // colour.
    const TColor color = index < global.Count() ? global.ColorAt(index) : RGB(0, 0, 0);
    rgb.insert(rgb.end(), {GetRValue(color), GetGValue(color), GetBValue(color)});
  }
  // The table is written padded to a power of two: three colours give depth 2 and 12 bytes. A tie
  // keeps the global table.
  const std::size_t tableBytes = std::size_t(3) << depth;
  if (EncodedSize(frame, &remap, depth) + tableBytes >= EncodedSize(frame, nullptr, globalCodeSize))
    return;
  std::uint8_t* pixels = frame.Indices();
  for (std::size_t i = 0, n = frame.IndicesSize(); i < n; ++i)
    pixels[i] = std::uint8_t(remap[pixels[i]]);
  frame.LocalMap().LoadFromTable(rgb, int(shown.size()));
  // The transparent index follows its colour to its new slot.
  if (transparent >= 0)
    SetPlayedTransparency(frame, true, remap[std::size_t(transparent)]);
  frame.DropBitmap();
}

} // namespace

void GiveFramesSmallTables(TGIFImage& image) {
  if (image.GlobalMap().Count() == 0)
    return;
  const int globalCodeSize = image.TableDepth();
  for (const auto& frame : image.Frames())
    if (!frame->IsEmpty() && frame->LocalMap().Count() == 0)
      TryOwnTable(image, *frame, globalCodeSize);
  const bool globalUsed = std::any_of(image.Frames().begin(), image.Frames().end(), [](const auto& frame) {
    return !frame->IsEmpty() && frame->LocalMap().Count() == 0;
  });
  // Frames that gained tables no longer need the global one; it is kept while any non-empty frame
  // or the background uses it.
  if (!globalUsed && !UsesBackgroundColor(image)) {
    image.GlobalMap().Reset();
    image.Header().SetBackgroundIndex(0);
  }
}

} // namespace avuz
