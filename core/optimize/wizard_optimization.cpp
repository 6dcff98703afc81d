/*
 * Turns the wizard's choices into optimizer runs on a working copy of the document, and reports
 * where each remaining frame came from. PrepareWorkingCopy fills the copy from the document first.
 * RunOptimization then runs the animation optimizer with the option bits from OptimizeOptionsOf.
 * After that it resorts palettes and merges colour tables as chosen, checking the stop flag
 * between steps.
 */
#include "optimize/wizard_optimization.h"

#include "common/cancellation.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "optimize/color_map_optimizer.h"

namespace avuz {

TOptimizeOptions OptimizeOptionsOf(const TOptimizationChoices& choices) {
  // Zero means no option is set, and RunOptimization then skips OptimizeAnimation.
  TOptimizeOptions options = 0;
  if (choices.removeNonVisible)
    options |= osCleanup;
  if (choices.sortPalettes)
    options |= osColorMaps;
  if (choices.trimFrames)
    options |= osTrimFrames;
  if (choices.mergeDuplicatePixels)
    options |= osMergePixels;
  return options;
}

void PrepareWorkingCopy(TGIFImage& copy, const TGIFImage& document) {
  copy.SetPaletteBits(document.PaletteBits());
  copy.DitherStyle = document.DitherStyle;
  copy.Assign(&document);
}

std::vector<int> RunOptimization(TGIFImage& copy, const TOptimizationChoices& choices,
                                 const std::atomic<bool>* stop) {
  if (copy.IsEmpty())
    return {};
  ThrowIfStopped(stop);
  // Frames are only ever deleted, never replaced or moved: the ones left
  // are known by their address.
  std::vector<const TGIFSubImage*> before;
  for (int i = 0; i < copy.Frames().Count(); ++i)
    before.push_back(&copy.Frames()[i]);
  if (const TOptimizeOptions options = OptimizeOptionsOf(choices); options != 0)
    OptimizeAnimation(copy, options, stop);
  if (choices.optimizeAllPalettes) {
    copy.GlobalMap().SortByUsage(stop);
    for (const auto& frame : copy.Frames()) {
      ThrowIfStopped(stop);
      if (!frame->IsEmpty() && frame->LocalMap().Count() > 0)
        frame->LocalMap().SortByUsage();
    }
  }
  if (choices.removeLocalPalettes)
    RunColorMapOptimizer(copy, stop);
  std::vector<int> sources;
  std::size_t from = 0;
  for (int i = 0; i < copy.Frames().Count(); ++i) {
    // Remaining frames keep their order, so one forward scan over the old addresses is enough:
    // with frames 0 to 3 and frame 1 dropped, this yields 0, 2, 3.
    while (from < before.size() && before[from] != &copy.Frames()[i])
      ++from;
    sources.push_back(from < before.size() ? int(from) : -1);
  }
  return sources;
}

} // namespace avuz
