#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "raster/bitmap.h"

namespace avuz {

// Prepares the pictures of positions first..last ahead of their use on
// worker threads, and hands them over one by one in position order. Reading
// a picture (decoding) runs one position at a time, in order; finishing it
// (colour reduction) runs for several pictures at once. At most a few
// pictures wait in memory. Whatever reading or finishing throws is rethrown
// by Next for that position; once something failed, nothing more is read.
class FramesAhead {
public:
  using Read = std::function<Bitmap(std::int64_t position)>;
  using Finish = std::function<void(Bitmap& picture)>;

  FramesAhead(std::int64_t first, std::int64_t last, Read read, Finish finish);
  // Stops reading and waits for the workers; pictures not handed over are
  // dropped.
  ~FramesAhead();
  FramesAhead(const FramesAhead&) = delete;
  FramesAhead& operator=(const FramesAhead&) = delete;

  // The next position's picture, waiting for it. Called at most once per
  // position.
  Bitmap Next();

private:
  struct Slot {
    bool ready = false;
    Bitmap picture;
    std::exception_ptr error;
  };

  void Work();

  const std::int64_t last_;
  Read read_;
  Finish finish_;
  // One reader at a time, so positions are read in order.
  std::mutex readMutex_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_; // position p waits in slot p % size
  std::int64_t nextToRead_;
  std::int64_t nextToHand_;
  bool stopping_ = false;
  bool failed_ = false;
  std::vector<std::thread> workers_;
};

} // namespace avuz
