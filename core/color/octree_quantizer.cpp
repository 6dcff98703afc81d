/*
 * Builds an octree of a picture's colours and reads a palette from its leaves. Insert walks down
 * one level per colour bit, starting from the top bit. CreateNode counts leaves and threads each
 * new interior node onto the front of its level's reducible list, and AddColor calls ReduceTree
 * until the leaf count is back within the limit. MakeOptimizedPalette runs a quantizer over a
 * bitmap and lays its colours into a palette, optionally between the 20 stock colours.
 */
#include "color/octree_quantizer.h"

#include <stdexcept>

#include "color/fixed_palettes.h"

namespace avuz {

TColorQuantizer::TColorQuantizer(int maxColors, int treeDepth) : maxLeaves_(maxColors), treeDepth_(treeDepth) {
  if (maxColors < 1)
    throw std::invalid_argument("The quantizer needs at least one colour");
  if (treeDepth < 1 || treeDepth > 8)
    throw std::invalid_argument("The tree depth must be 1 to 8");
}

std::unique_ptr<TOctreeNode> TColorQuantizer::CreateNode(int level) {
  auto node = std::make_unique<TOctreeNode>();
  node->IsLeafNode = level == treeDepth_;
  if (node->IsLeafNode) {
    ++leafTotal_;
  } else {
    // Nodes are pushed at the front, so ReduceTree merges the most recently created interior node
    // of a level first.
    node->NextReducible = reducibleLists_[std::size_t(level)];
    reducibleLists_[std::size_t(level)] = node.get();
  }
  return node;
}

void TColorQuantizer::Insert(std::unique_ptr<TOctreeNode>& node, int level, std::uint8_t red, std::uint8_t green,
                             std::uint8_t blue) {
  std::unique_ptr<TOctreeNode>* link = &node;
  for (;; ++level) {
    if (!*link)
      *link = CreateNode(level);
    TOctreeNode& current = **link;
    if (current.IsLeafNode) {
      ++current.PixelTotal;
      current.RedTotal += red;
      current.GreenTotal += green;
      current.BlueTotal += blue;
      return;
    }
    const int shift = 7 - level;
    // Bit 7 - level of each channel picks the child. At level 0, red 200, green 100 and blue 30
    // have top bits 1, 0, 0, giving index 4. A leaf made by a merge ends the walk above full
    // depth.
    const int index = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
    link = &current.Children[std::size_t(index)];
  }
}

void TColorQuantizer::ReduceTree() {
  int level = treeDepth_ - 1;
  // Searches upward from the deepest interior level. Level 0 is taken without the test, and an
  // empty list there leaves the tree unchanged.
  while (level > 0 && reducibleLists_[std::size_t(level)] == nullptr)
    --level;
  TOctreeNode* node = reducibleLists_[std::size_t(level)];
  if (node == nullptr)
    return;
  reducibleLists_[std::size_t(level)] = node->NextReducible;
  node->NextReducible = nullptr;

  int children = 0;
  for (std::unique_ptr<TOctreeNode>& child : node->Children) {
    if (!child)
      continue;
    node->PixelTotal += child->PixelTotal;
    node->RedTotal += child->RedTotal;
    node->GreenTotal += child->GreenTotal;
    node->BlueTotal += child->BlueTotal;
    child.reset();
    ++children;
  }
  node->IsLeafNode = true;
  // The children become one leaf. Merging three children lowers the count by 2, and a single child
  // leaves it unchanged, so AddColor calls for another reduction.
  leafTotal_ -= children - 1;
}

void TColorQuantizer::AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  Insert(treeRoot_, 0, red, green, blue);
  while (leafTotal_ > maxLeaves_)
    ReduceTree();
}

void TColorQuantizer::AddBitmap(const TDIBReader& reader, std::optional<TColor> leftOut) {
  for (int y = 0; y < reader.Height(); ++y) {
    const std::uint8_t* pixel = reader.Row(y);
    // Bytes are in blue, green, red order, three per pixel.
    for (int x = 0; x < reader.Width(); ++x, pixel += 3)
      if (!leftOut || RGB(pixel[2], pixel[1], pixel[0]) != *leftOut)
        AddColor(pixel[2], pixel[1], pixel[0]);
  }
}

namespace {

void CollectLeaves(const TOctreeNode* node, Palette& palette) {
  if (node == nullptr)
    return;
  if (node->IsLeafNode) {
    // This guards the division; such a leaf yields an all-zero entry.
    if (node->PixelTotal == 0) {
      palette.push_back({});
      return;
    }
    palette.push_back({std::uint8_t(node->RedTotal / node->PixelTotal),
                       std::uint8_t(node->GreenTotal / node->PixelTotal),
                       std::uint8_t(node->BlueTotal / node->PixelTotal), 0});
    return;
  }
  for (const auto& child : node->Children)
    CollectLeaves(child.get(), palette);
}

} // namespace

Palette TColorQuantizer::ReadPalette() const {
  Palette palette;
  palette.reserve(std::size_t(leafTotal_));
  CollectLeaves(treeRoot_.get(), palette);
  return palette;
}

Palette MakeOptimizedPalette(const TDIBReader& reader, int colorCount, int treeDepth, bool reserveSystemColors,
                             std::optional<TColor> leftOut) {
  constexpr int kReservedLow = 10;
  // With reserved colours, 10 + 236 = 246, so the quantizer's entries end where the upper stock
  // block starts at 246. colorCount is then not used.
  const int quantizerColors = reserveSystemColors ? 236 : colorCount;
  const int first = reserveSystemColors ? kReservedLow : 0;
  Palette palette(std::size_t(reserveSystemColors ? 256 : colorCount));
  if (reserveSystemColors) {
    const Palette stock = MakeWindows20Palette();
    for (int i = 0; i < 10; ++i) {
      palette[std::size_t(i)] = stock[std::size_t(i)];
      palette[std::size_t(246 + i)] = stock[std::size_t(10 + i)];
    }
  }

  Palette colors;
  {
    // Scoped so the tree is freed before the palette is filled.
    TColorQuantizer quantizer(quantizerColors, treeDepth);
    quantizer.AddBitmap(reader, leftOut);
    colors = quantizer.ReadPalette();
  }
  const PaletteEntry spare = colors.empty() ? PaletteEntry{} : colors.front();
  for (int i = 0; i < quantizerColors; ++i) {
    const PaletteEntry entry = std::size_t(i) < colors.size() ? colors[std::size_t(i)] : spare;
    palette[std::size_t(first + i)] = {entry.red, entry.green, entry.blue, 0};
  }
  return palette;
}

} // namespace avuz
