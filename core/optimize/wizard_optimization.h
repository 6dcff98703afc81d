#pragma once

#include <atomic>
#include <vector>

#include "optimize/animation_optimizer.h"

namespace avuz {

class TGIFImage;

// What the user chose in the optimization wizard.
struct TOptimizationChoices {
  // Sort every colour table by use and drop the unused entries.
  bool sortPalettes = true;
  // Sort the global table and every local one again after the frames were
  // optimized.
  bool optimizeAllPalettes = true;
  // Merge every table into one global table.
  bool removeLocalPalettes = false;
  bool trimFrames = true;
  bool mergeDuplicatePixels = true;
  // Drop comments and the other blocks nobody sees.
  bool removeNonVisible = false;
};

TOptimizeOptions OptimizeOptionsOf(const TOptimizationChoices& choices);

// The working copy holds the document with its colour settings. The
// document is only read, so this is the step to take on the thread that
// owns it; the copy shares its pixels until one of them writes.
void PrepareWorkingCopy(TGIFImage& copy, const TGIFImage& document);

// Optimizes the prepared copy as chosen; nothing for an empty copy. Answers,
// for each frame left, the position it had: frames that show nothing are
// dropped. Once stop is raised, throws OperationCancelled within a frame's
// work, the copy half optimized.
std::vector<int> RunOptimization(TGIFImage& copy, const TOptimizationChoices& choices,
                                 const std::atomic<bool>* stop = nullptr);

} // namespace avuz
