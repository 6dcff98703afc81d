#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/gif_exception.h"
#include "common/work_ahead.h"
#include "support/expect_gif_error.h"

namespace avuz {
namespace {

// An item that tells its position.
std::vector<int> Numbered(std::int64_t position) { return std::vector<int>(std::size_t(position) + 1); }

// Finishing takes longer for some items than for later ones, so workers
// finish out of order; they are still handed over in order, reads happen in
// order, and a failure reaches Next at its own position.
TEST(WorkAheadTest, HandsOverInOrderAndFailsAtThePosition) {
  for (const std::int64_t failing : {std::int64_t(-1), std::int64_t(9), std::int64_t(14)}) {
    // Reads run one at a time, so the list needs no lock; it is looked at
    // once the workers are gone.
    std::vector<std::int64_t> reads;
    {
      WorkAhead<std::vector<int>> work(
          3, 20,
          [&](std::int64_t position) {
            reads.push_back(position);
            if (position == failing)
              throw GIFException("Failed to decompress AVI frame");
            return Numbered(position);
          },
          [&](std::vector<int>& item) {
            if (item.size() % 3 == 0)
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (item.size() == 15)
              throw GIFException("Invalid image dimensions");
          });
      for (std::int64_t position = 3; position <= 20; ++position) {
        if (position == failing) {
          EXPECT_GIF_ERROR(work.Next(), "Failed to decompress AVI frame");
          break;
        }
        if (position == 14) {
          EXPECT_GIF_ERROR(work.Next(), "Invalid image dimensions");
          break;
        }
        EXPECT_EQ(work.Next().size(), std::size_t(position) + 1);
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

// Items nobody asks for are neither kept nor waited for: the pipeline
// reads only a few ahead and stops when dropped.
TEST(WorkAheadTest, ReadsOnlyAFewAheadAndStopsWhenDropped) {
  std::atomic<int> reads = 0;
  {
    WorkAhead<std::vector<int>> work(0, 1'000'000, [&](std::int64_t position) { ++reads; return Numbered(position % 7); },
                       [](std::vector<int>&) {});
    EXPECT_EQ(work.Next().size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(reads.load(), 1 + 8);
  }
  EXPECT_LE(reads.load(), 1 + 8);
}

} // namespace
} // namespace avuz
