#include "optimize/optimize_for_size.h"

#include <cstddef>

#include "optimize/color_map_optimizer.h"
#include "optimize/size_report.h"
#include "common/gif_exception.h"
#include "gif/gif_image.h"

namespace avuz {

namespace {

struct Candidate {
  TOptimizeOptions options = 0;
  bool merged = false;
  std::size_t size = 0;
};

} // namespace

TSizeOptimizeResult OptimizeForSize(TGIFImage& image) {
  TSizeOptimizeResult result;
  Candidate best{0, false, EncodedSize(image)};
  const TOptimizeOptions candidates[] = {AllOptimizeOptions, TOptimizeOptions(AllOptimizeOptions & ~osMergePixels), 0};
  for (const TOptimizeOptions options : candidates) {
    TGIFImage trial;
    trial.Assign(&image);
    try {
      OptimizeAnimation(trial, options);
      const std::size_t optimized = EncodedSize(trial);
      if (optimized < best.size)
        best = {options, false, optimized};
      const int notFitting = RunColorMapOptimizer(trial);
      if (options == AllOptimizeOptions)
        result.ColorsNotFitting = notFitting;
      if (notFitting == 0) {
        const std::size_t merged = EncodedSize(trial);
        if (merged < best.size)
          best = {options, true, merged};
      }
    } catch (const GIFException&) {
      // Pixels beyond their colour table can become unwritable when other
      // tables shrink: such a candidate is no candidate.
    }
  }
  // The steps give the same result again on the document itself; assigning
  // a trial back would cost the document its listeners.
  if (best.options != 0)
    OptimizeAnimation(image, best.options);
  if (best.merged)
    RunColorMapOptimizer(image);
  result.Options = best.options;
  result.Merged = best.merged;
  return result;
}

} // namespace avuz
