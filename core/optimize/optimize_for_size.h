#pragma once

#include <cstdint>
#include <vector>

#include "optimize/animation_optimizer.h"

namespace avuz {

class TGIFImage;

struct TSizeOptimizeResult {
  // The OptimizeAnimation options that were applied; none when every
  // candidate wrote a larger file than the animation as it was.
  TOptimizeOptions Options = 0;
  // All colour tables became one global table.
  bool Merged = false;
  // Tables were cut to their shown colours and frames to where they change
  // the screen, their pixels chosen for the encoder, small frames given
  // tables of their own (TightenColorTables, RecodeChangedAreas,
  // GiveFramesSmallTables).
  bool Recoded = false;
  // Colours the merge into one table would have changed; then it was not done.
  int ColorsNotFitting = 0;
};

// The smallest written file among: the animation as it is, every
// OptimizeAnimation option, and every option but the pixel merge (which
// grows dithered and noisy frames); each candidate also tried with the
// merge into one global table when that keeps every colour, and each of
// those with and without RecodeChangedAreas.
TSizeOptimizeResult OptimizeForSize(TGIFImage& image);

struct TOptimizedFile {
  std::vector<std::uint8_t> Bytes;
  TSizeOptimizeResult Result;
  // Our written file was not smaller than the one given: that one is kept,
  // byte for byte (another writer may have packed it tighter).
  bool InputKept = false;
};

// OptimizeForSize on a GIF file's bytes; never larger than the input.
// Throws GIFException for a file that cannot be read or written.
TOptimizedFile OptimizeFileForSize(const std::vector<std::uint8_t>& input);

} // namespace avuz
