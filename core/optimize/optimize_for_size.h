#pragma once

#include <cstdint>
#include <vector>

#include "optimize/animation_optimizer.h"

namespace avuz {

class TGIFImage;

struct TSizeOptimizeResult {
  // The OptimizeAnimation options that were applied; none when every
  // candidate wrote a larger file than the animation as it was: then the
  // document is left as it was.
  TOptimizeOptions Options = 0;
  // All colour tables became one global table.
  bool Merged = false;
  // Colours the merge into one table would have changed; then it was not
  // done. 0 too where every frame was on the global table: nothing to merge.
  int ColorsNotFitting = 0;
};

// The smallest written file among: the animation as it is, and the
// OptimizeAnimation options but the pixel merge followed by the recoding
// (TightenColorTables, RecodeChangedAreas, trimming once more,
// GiveFramesSmallTables), with and without the merge into one global table
// before the recoding (only where some frame has a table of its own and the
// merge keeps every colour).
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
