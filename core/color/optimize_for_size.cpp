#include "color/optimize_for_size.h"

#include "color/animation_optimizer.h"
#include "color/color_map_optimizer.h"
#include "common/stream.h"
#include "gif/gif_image.h"

namespace avuz {

namespace {

std::size_t EncodedSize(TGIFImage& image) {
  MemoryStream bytes;
  image.SaveToStream(bytes);
  return bytes.Bytes().size();
}

} // namespace

TSizeOptimizeResult OptimizeForSize(TGIFImage& image) {
  OptimizeAnimation(image, AllOptimizeOptions);
  TSizeOptimizeResult result;
  TGIFImage merged;
  merged.Assign(&image);
  result.ColorsNotFitting = RunColorMapOptimizer(merged);
  // The merge gives the same result again; assigning the copy back would
  // cost the document its listeners.
  if (result.ColorsNotFitting == 0 && EncodedSize(merged) < EncodedSize(image)) {
    RunColorMapOptimizer(image);
    result.Merged = true;
  }
  return result;
}

} // namespace avuz
