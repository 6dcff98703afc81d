#pragma once

namespace avuz {

class TGIFImage;

struct TSizeOptimizeResult {
  // All colour tables became one global table.
  bool Merged = false;
  // Colours the merge into one table would have changed; then it was not done.
  int ColorsNotFitting = 0;
};

// Every OptimizeAnimation option, then the merge into one global table when
// it keeps every colour and makes the written file smaller.
TSizeOptimizeResult OptimizeForSize(TGIFImage& image);

} // namespace avuz
