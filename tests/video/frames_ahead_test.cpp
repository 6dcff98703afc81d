#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/gif_exception.h"
#include "support/expect_gif_error.h"
#include "video/frames_ahead.h"

namespace avuz {
namespace {

// A picture whose width tells its position.
Bitmap Numbered(std::int64_t position) { return Bitmap(int(position) + 1, 1, PixelFormat::Bits8); }

// Finishing takes longer for some pictures than for later ones, so workers
// finish out of order; they are still handed over in order, reads happen in
// order, and a failure reaches Next at its own position.
TEST(FramesAheadTest, HandsOverInOrderAndFailsAtThePosition) {
  for (const std::int64_t failing : {std::int64_t(-1), std::int64_t(9), std::int64_t(14)}) {
    // Reads run one at a time, so the list needs no lock; it is looked at
    // once the workers are gone.
    std::vector<std::int64_t> reads;
    {
      FramesAhead frames(
          3, 20,
          [&](std::int64_t position) {
            reads.push_back(position);
            if (position == failing)
              throw GIFException("Failed to decompress AVI frame");
            return Numbered(position);
          },
          [&](Bitmap& picture) {
            if (picture.Width() % 3 == 0)
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (picture.Width() == 15)
              throw GIFException("Invalid image dimensions");
          });
      for (std::int64_t position = 3; position <= 20; ++position) {
        if (position == failing) {
          EXPECT_GIF_ERROR(frames.Next(), "Failed to decompress AVI frame");
          break;
        }
        if (position == 14) {
          EXPECT_GIF_ERROR(frames.Next(), "Invalid image dimensions");
          break;
        }
        EXPECT_EQ(frames.Next().Width(), position + 1);
      }
    }
    EXPECT_TRUE(std::is_sorted(reads.begin(), reads.end()));
    EXPECT_EQ(reads.front(), 3);
    // Nothing is read after a position that failed to read.
    if (failing >= 0) {
      EXPECT_EQ(reads.back(), failing);
    }
  }
}

// Pictures nobody asks for are neither kept nor waited for: the pipeline
// reads only a few ahead and stops when dropped.
TEST(FramesAheadTest, ReadsOnlyAFewAheadAndStopsWhenDropped) {
  std::atomic<int> reads = 0;
  {
    FramesAhead frames(0, 1'000'000, [&](std::int64_t position) { ++reads; return Numbered(position % 7); },
                       [](Bitmap&) {});
    EXPECT_EQ(frames.Next().Width(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(reads.load(), 1 + 8);
  }
  EXPECT_LE(reads.load(), 1 + 8);
}

} // namespace
} // namespace avuz
