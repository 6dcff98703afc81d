#include "optimize/optimize_for_size.h"

#include <cstddef>

#include "optimize/changed_area.h"
#include "optimize/color_map_optimizer.h"
#include "optimize/small_tables.h"
#include "optimize/table_tightening.h"
#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/gif_image.h"

namespace avuz {

namespace {

std::size_t EncodedSize(TGIFImage& image) {
  MemoryStream bytes;
  image.SaveToStream(bytes);
  return bytes.Bytes().size();
}

struct Candidate {
  TOptimizeOptions options = 0;
  bool merged = false;
  bool recoded = false;
  std::size_t size = 0;
};

} // namespace

TSizeOptimizeResult OptimizeForSize(TGIFImage& image) {
  TSizeOptimizeResult result;
  Candidate best{0, false, false, EncodedSize(image)};
  auto consider = [&](TGIFImage& trial, TOptimizeOptions options, bool merged) {
    if (const std::size_t size = EncodedSize(trial); size < best.size)
      best = {options, merged, false, size};
    TightenColorTables(trial);
    RecodeChangedAreas(trial);
    GiveFramesSmallTables(trial);
    if (const std::size_t size = EncodedSize(trial); size < best.size)
      best = {options, merged, true, size};
  };
  const TOptimizeOptions candidates[] = {AllOptimizeOptions, TOptimizeOptions(AllOptimizeOptions & ~osMergePixels), 0};
  for (const TOptimizeOptions options : candidates) {
    TGIFImage trial;
    trial.Assign(&image);
    try {
      OptimizeAnimation(trial, options);
      TGIFImage merged;
      merged.Assign(&trial);
      consider(trial, options, false);
      const int notFitting = RunColorMapOptimizer(merged);
      if (options == AllOptimizeOptions)
        result.ColorsNotFitting = notFitting;
      if (notFitting == 0)
        consider(merged, options, true);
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
  if (best.recoded) {
    TightenColorTables(image);
    RecodeChangedAreas(image);
    GiveFramesSmallTables(image);
  }
  result.Options = best.options;
  result.Merged = best.merged;
  result.Recoded = best.recoded;
  return result;
}

TOptimizedFile OptimizeFileForSize(const std::vector<std::uint8_t>& input) {
  TGIFImage image;
  MemoryStream source(input);
  image.LoadFromStream(source);
  TOptimizedFile file;
  file.Result = OptimizeForSize(image);
  MemoryStream encoded;
  image.SaveToStream(encoded);
  file.Bytes = encoded.Bytes();
  if (file.Bytes.size() >= input.size()) {
    file.Bytes = input;
    file.InputKept = true;
  }
  return file;
}

} // namespace avuz
