#include "optimize/optimize_for_size.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "optimize/changed_area.h"
#include "optimize/color_map_optimizer.h"
#include "optimize/small_tables.h"
#include "optimize/table_order.h"
#include "optimize/table_tightening.h"
#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/gif_image.h"
#include "gif/lzw_encoder.h"

namespace avuz {

namespace {

std::vector<std::uint8_t> Encoded(TGIFImage& image) {
  MemoryStream bytes;
  image.SaveToStream(bytes);
  return bytes.TakeBytes();
}

// Bytes in memory up to a size they must stay below.
class CappedStream : public MemoryStream {
public:
  struct Reached {};

  explicit CappedStream(std::size_t cap) : cap_(cap) {}

  void Write(const void* buffer, std::size_t count) override {
    if (std::size_t(Size()) + count >= cap_)
      throw Reached{};
    MemoryStream::Write(buffer, count);
  }

private:
  const std::size_t cap_;
};

constexpr std::size_t kNoCap = std::numeric_limits<std::size_t>::max();

// The file written with encoding, where it stays below cap bytes; writing
// stops as soon as it cannot.
std::optional<std::vector<std::uint8_t>> EncodedBelow(TGIFImage& image, LzwEncoding encoding, std::size_t cap) {
  CappedStream bytes(cap);
  if (cap != kNoCap)
    bytes.Reserve(cap);
  try {
    image.SaveToStream(bytes, encoding);
  } catch (const CappedStream::Reached&) {
    return std::nullopt;
  }
  return bytes.TakeBytes();
}

bool HasLocalTable(const TGIFImage& image) {
  return std::any_of(image.Frames().begin(), image.Frames().end(),
                     [](const auto& frame) { return frame->LocalMap().Count() > 0; });
}

// Each step keeps the playback; trimming again drops the frames that the
// recoding left showing nothing new.
void RecodeForSize(TGIFImage& image) {
  TightenColorTables(image);
  RecodeChangedAreas(image);
  OptimizeAnimation(image, osTrimFrames);
  OrderGlobalTableForNarrowCodes(image);
  GiveFramesSmallTables(image);
}

// The pixel merge of the options only finds part of what the recoding
// finds, and the holes it punches would only narrow the recoding's choices.
constexpr TOptimizeOptions kOptions = AllOptimizeOptions & ~osMergePixels;

struct Candidate {
  bool merged = false;
  std::vector<std::uint8_t> bytes;
};

// The smaller of the recoded animation with and without one table, as
// written with encoding, where it is smaller than cap bytes; none when no
// candidate could be written that small. The animation given becomes the
// first candidate: a copy would hold its pixels twice.
std::optional<Candidate> BestCandidate(std::unique_ptr<TGIFImage> trial, LzwEncoding encoding, std::size_t cap,
                                       int& colorsNotFitting) {
  std::optional<Candidate> best;
  // Each candidate's pixels go as soon as it is written.
  auto consider = [&](std::unique_ptr<TGIFImage> trial, bool merged) {
    RecodeForSize(*trial);
    if (std::optional<std::vector<std::uint8_t>> bytes =
            EncodedBelow(*trial, encoding, best ? best->bytes.size() : cap))
      best = Candidate{merged, std::move(*bytes)};
  };
  try {
    OptimizeAnimation(*trial, kOptions);
    // With every frame on the global table, merging would only sort it:
    // no candidate of its own.
    std::unique_ptr<TGIFImage> merged;
    if (HasLocalTable(*trial)) {
      merged = std::make_unique<TGIFImage>();
      merged->Assign(trial.get());
    }
    consider(std::move(trial), false);
    if (merged) {
      colorsNotFitting = RunColorMapOptimizer(*merged);
      if (colorsNotFitting == 0)
        consider(std::move(merged), true);
    }
  } catch (const GIFException&) {
    // Pixels beyond their colour table can become unwritable when other
    // tables shrink: such a candidate is no candidate.
  }
  return best;
}

} // namespace

TSizeOptimizeResult OptimizeForSize(TGIFImage& image) {
  TSizeOptimizeResult result;
  auto trial = std::make_unique<TGIFImage>();
  trial->Assign(&image);
  const std::optional<Candidate> best =
      BestCandidate(std::move(trial), LzwEncoding::Standard, kNoCap, result.ColorsNotFitting);
  if (!best || best->bytes.size() >= Encoded(image).size())
    return result;
  // The steps give the same result again on the document itself; assigning
  // a trial back would cost the document its listeners.
  OptimizeAnimation(image, kOptions);
  if (best->merged)
    RunColorMapOptimizer(image);
  RecodeForSize(image);
  result.Options = kOptions;
  result.Merged = best->merged;
  return result;
}

TOptimizedFile OptimizeFileForSize(const std::vector<std::uint8_t>& input) {
  auto image = std::make_unique<TGIFImage>();
  ByteViewStream source(input);
  image->LoadFromStream(source);
  TOptimizedFile file;
  std::optional<Candidate> best =
      BestCandidate(std::move(image), LzwEncoding::Smallest, input.size(), file.Result.ColorsNotFitting);
  if (best) {
    file.Bytes = std::move(best->bytes);
    file.Result.Options = kOptions;
    file.Result.Merged = best->merged;
  } else {
    file.Bytes = input;
    file.InputKept = true;
  }
  return file;
}

} // namespace avuz
