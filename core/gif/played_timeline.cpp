/*
 * Compares documents by what they show when played. DigestTimeline plays a document once over
 * black and once over white, hashes each shown frame, and merges neighbours that are equal in both
 * passes. PlaysTheSame compares two such timelines. PlayedTimeline merges full composed pictures
 * the same way, and SamePicture and SameComposedFrames compare pixels byte for byte.
 */
#include "gif/played_timeline.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "gif/animation_frames.h"

namespace avuz {

namespace {

// Two independent 64-bit lanes: a false "equal" needs a collision in both.
struct Digest {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  bool operator==(const Digest&) const = default;
};

Digest DigestOf(const Bitmap& picture) {
  // Width and height seed the first lane, so equal pixel bytes at different sizes digest
  // differently.
  std::uint64_t a = 0x9E3779B97F4A7C15ull ^ std::uint64_t(picture.Width()) << 32 ^ std::uint64_t(picture.Height());
  std::uint64_t b = 0xC2B2AE3D27D4EB4Full + a;
  const std::size_t rowBytes = std::size_t(picture.Width()) * 4;
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* row = picture.ScanLine(y);
    for (std::size_t x = 0; x < rowBytes; x += 4) {
      std::uint32_t pixel;
      std::memcpy(&pixel, row + x, 4);
      // The alpha byte is undefined in a played picture.
      pixel &= 0x00FFFFFFu;
      a = (a ^ pixel) * 0x100000001B3ull;
      b = (b + pixel + (b << 6) + (b >> 2)) * 0xFF51AFD7ED558CCDull;
    }
  }
  return {a, b};
}

struct ShownDigest {
  Digest overBlack;
  Digest overWhite;
  int milliseconds = 0;
};

std::vector<ShownDigest> DigestTimeline(TGIFImage& image, const std::atomic<bool>* stop) {
  // Every painted pixel is opaque, so the pair of passes over black and over
  // white tells a painted pixel from one where the page shows through.
  std::vector<ShownDigest> frames;
  PlayAnimationFrames(image, RGB(0, 0, 0), [&](int, const Bitmap& picture, int wait) {
    frames.push_back({DigestOf(picture), {}, wait});
    return !(stop && *stop);
  });
  std::size_t i = 0;
  // The white pass stops once it has as many frames as the black pass. If it yields fewer, the
  // later entries keep the default white digest.
  PlayAnimationFrames(image, RGB(255, 255, 255), [&](int, const Bitmap& picture, int) {
    if (i < frames.size())
      frames[i].overWhite = DigestOf(picture);
    ++i;
    return i < frames.size() && !(stop && *stop);
  });
  std::vector<ShownDigest> timeline;
  // Consecutive frames alike over both backgrounds merge into one entry with their waits summed:
  // 100 ms then 50 ms of the same picture become 150 ms.
  for (const ShownDigest& frame : frames) {
    if (!timeline.empty() && timeline.back().overBlack == frame.overBlack &&
        timeline.back().overWhite == frame.overWhite)
      timeline.back().milliseconds += frame.milliseconds;
    else
      timeline.push_back(frame);
  }
  return timeline;
}

} // namespace

bool SamePicture(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return false;
  // Compares four bytes per pixel, alpha included, unlike the digests.
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), std::size_t(a.Width()) * 4) != 0)
      return false;
  return true;
}

bool SameComposedFrames(const std::vector<TComposedFrame>& a, const std::vector<TComposedFrame>& b) {
  // Both ranges are given, so lists of different lengths compare unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TComposedFrame& x, const TComposedFrame& y) {
    return x.DelayMilliseconds == y.DelayMilliseconds && SamePicture(x.Picture, y.Picture);
  });
}

std::vector<ShownPicture> PlayedTimeline(TGIFImage& image) {
  std::vector<ShownPicture> timeline;
  for (TComposedFrame& frame : ComposeAnimationFrames(image, std::nullopt)) {
    // Runs of identical composed pictures merge, with their delays summed.
    if (!timeline.empty() && SamePicture(timeline.back().picture, frame.Picture))
      timeline.back().milliseconds += frame.DelayMilliseconds;
    else
      timeline.push_back({std::move(frame.Picture), frame.DelayMilliseconds});
  }
  return timeline;
}

bool PlaysTheSame(TGIFImage& a, TGIFImage& b, const std::atomic<bool>* stop) {
  const std::vector<ShownDigest> first = DigestTimeline(a, stop);
  // A stop request answers false rather than comparing partial timelines.
  if (stop && *stop)
    return false;
  const std::vector<ShownDigest> second = DigestTimeline(b, stop);
  if (stop && *stop)
    return false;
  if (first.size() != second.size())
    return false;
  // A still picture stays however long its frame says.
  const bool timed = first.size() > 1;
  for (std::size_t i = 0; i < first.size(); ++i)
    if (!(first[i].overBlack == second[i].overBlack && first[i].overWhite == second[i].overWhite &&
          (!timed || first[i].milliseconds == second[i].milliseconds)))
      return false;
  return true;
}

} // namespace avuz
