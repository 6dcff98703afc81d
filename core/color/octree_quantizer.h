#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "color/dib_access.h"
#include "raster/palette.h"

namespace avuz {

// A node of the colour octree. Totals are 64 bits wide: a leaf of a large
// picture can collect more full-intensity pixels than 32 bits can sum.
struct TOctreeNode {
  bool IsLeafNode = false;
  std::uint64_t PixelTotal = 0;
  std::uint64_t RedTotal = 0;
  std::uint64_t GreenTotal = 0;
  std::uint64_t BlueTotal = 0;
  TOctreeNode* NextReducible = nullptr;
  std::array<std::unique_ptr<TOctreeNode>, 8> Children; // index red bit * 4 + green bit * 2 + blue bit
};

// Octree colour quantizer: every colour goes into the tree, and as soon as
// the leaves exceed the allowed count the newest interior node of the
// deepest level is merged into a leaf.
class TColorQuantizer {
public:
  TColorQuantizer(int maxColors, int treeDepth);

  void AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  // Feeds every pixel of a 24-bit reader, rows top to bottom, except those
  // of the colour left out.
  void AddBitmap(const TDIBReader& reader, std::optional<TColor> leftOut = std::nullopt);
  // Leaf colours (channel totals / pixels, truncated) in tree order.
  Palette ReadPalette() const;

  int LeafTotal() const { return leafTotal_; }

private:
  void Insert(std::unique_ptr<TOctreeNode>& node, int level, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  std::unique_ptr<TOctreeNode> CreateNode(int level);
  void ReduceTree();

  std::unique_ptr<TOctreeNode> treeRoot_;
  int leafTotal_ = 0;
  std::array<TOctreeNode*, 8> reducibleLists_{};
  int maxLeaves_;
  int treeDepth_;
};

// An octree palette of the reader's 24-bit picture with colorCount entries.
// With reserveSystemColors the 20 stock colours take entries 0-9 and 246-255
// and the quantizer fills the 236 between them (colorCount is then 256).
// Entries the quantizer leaves empty repeat its first colour (black when the
// picture gave none): a repeat of an earlier entry is never chosen by a
// matcher, so the spare entries are harmless. Pixels of the colour left out
// (a transparent picture's transparent colour) count for nothing.
Palette MakeOptimizedPalette(const TDIBReader& reader, int colorCount, int treeDepth, bool reserveSystemColors,
                             std::optional<TColor> leftOut = std::nullopt);

} // namespace avuz
