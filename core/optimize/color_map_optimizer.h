#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/color_value.h"

namespace avuz {

class TGIFColorMap;
class TGIFImage;
class TGIFSubImage;

// Merges the global and every local colour table into one global table of
// at most 256 colours, most used first, remaps every frame to it and
// deletes the local tables. Colours in use beyond what fits are mapped to
// the kept colour nearest in channel sum. Transparent pixels of every
// frame share one black entry at the end of the table.
class TColorMapOptimizer {
public:
  // Once stop is raised, Execute throws OperationCancelled, the image half
  // remapped.
  explicit TColorMapOptimizer(TGIFImage& image, const std::atomic<bool>* stop = nullptr);
  ~TColorMapOptimizer();
  TColorMapOptimizer(const TColorMapOptimizer&) = delete;
  TColorMapOptimizer& operator=(const TColorMapOptimizer&) = delete;

  // Stops the document's painters and keeps new ones from starting while
  // it runs.
  void Execute();

  // After Execute: whether some frame shows transparent pixels, and the
  // transparent entry's index (-1 without).
  bool UsesTransparency() const { return usesTransparency_; }
  int TransparentSlot() const { return transparentSlot_; }
  // Distinct colours in use that did not fit and now show another colour,
  // counting each index a frame showed beyond its table as one.
  int MappedColors() const { return mappedColors_; }

private:
  struct THistogramEntry;
  struct THistogram;

  void Count();
  void CountFrame(THistogram& histogram, TGIFSubImage& frame, const std::array<std::uint64_t, 256>& counts);
  void DropUnused();
  void MergeIdentical();
  void BuildTable();
  void Apply();
  void Remap();
  void KeepBackground(TColor background);

  TGIFImage& image_;
  const std::atomic<bool>* stop_;
  std::vector<std::unique_ptr<THistogram>> histograms_;
  std::vector<THistogramEntry*> combined_;
  std::array<std::uint8_t, 256 * 3> table_{};
  int finalCount_ = 0;
  bool usesTransparency_ = false;
  int transparentSlot_ = -1;
  int mappedColors_ = 0;
  std::bitset<256> repairedIndices_;
};

// Runs a TColorMapOptimizer on the document; answers its MappedColors.
int RunColorMapOptimizer(TGIFImage& image, const std::atomic<bool>* stop = nullptr);

} // namespace avuz
