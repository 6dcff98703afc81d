/*
 * Runs up to four worker threads. Each takes the next position under readMutex_, reads it while
 * holding that lock, then finishes the picture outside it and parks it in slot position % size.
 * Next waits on the slot of nextToHand_, frees it and wakes the workers, so at most size positions
 * are taken but not yet handed over. mutex_ guards every counter, flag and slot, and changed_
 * signals each change to them.
 */
#include "video/frames_ahead.h"

#include <algorithm>
#include <utility>

namespace avuz {

namespace {

// hardware_concurrency may report 0, which the clamp turns into one worker.
int WorkerCount() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }

} // namespace

FramesAhead::FramesAhead(std::int64_t first, std::int64_t last, Read read, Finish finish)
    : last_(last), read_(std::move(read)), finish_(std::move(finish)), nextToRead_(first), nextToHand_(first) {
  const int workers = WorkerCount();
  // Room for every worker's picture and one more read while they finish.
  slots_.resize(std::size_t(workers) + 1);
  workers_.reserve(std::size_t(workers));
  for (int i = 0; i < workers; ++i)
    workers_.emplace_back(&FramesAhead::Work, this);
}

FramesAhead::~FramesAhead() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_)
    worker.join();
}

void FramesAhead::Work() {
  const auto size = std::int64_t(slots_.size());
  for (;;) {
    std::int64_t position;
    Bitmap picture;
    std::exception_ptr error;
    {
      const std::lock_guard reading(readMutex_);
      {
        std::unique_lock lock(mutex_);
        // A worker may take a position only while its slot is free: with 5 slots and nextToHand_
        // at 10, positions up to 14 can be taken, and 15 shares slot 0 with 10, so it waits until
        // 10 is handed over.
        changed_.wait(lock, [&] {
          return stopping_ || failed_ || nextToRead_ > last_ || nextToRead_ < nextToHand_ + size;
        });
        // When woken by a stop, a failure or the end of the range, the worker exits instead of
        // taking a position.
        if (stopping_ || failed_ || nextToRead_ > last_)
          return;
        position = nextToRead_++;
      }
      try {
        // read_ runs without mutex_, so Next can hand over earlier pictures meanwhile, but it runs
        // under readMutex_, so reads never overlap.
        picture = read_(position);
      } catch (...) {
        error = std::current_exception();
        // Before the next reader may start.
        const std::lock_guard lock(mutex_);
        failed_ = true;
      }
    }
    if (!error) {
      try {
        // Finishing runs outside both locks, so several pictures are reduced at once.
        finish_(picture);
      } catch (...) {
        error = std::current_exception();
      }
    }
    {
      const std::lock_guard lock(mutex_);
      Slot& slot = slots_[std::size_t(position % size)];
      // A failed finish also stops further reads.
      failed_ |= error != nullptr;
      slot.picture = std::move(picture);
      slot.error = std::move(error);
      slot.ready = true;
    }
    changed_.notify_all();
  }
}

Bitmap FramesAhead::Next() {
  std::unique_lock lock(mutex_);
  Slot& slot = slots_[std::size_t(nextToHand_ % std::int64_t(slots_.size()))];
  changed_.wait(lock, [&] { return slot.ready; });
  slot.ready = false;
  ++nextToHand_;
  Bitmap picture = std::move(slot.picture);
  const std::exception_ptr error = std::exchange(slot.error, nullptr);
  lock.unlock();
  // Wakes a worker that is waiting for the slot just freed.
  changed_.notify_all();
  if (error)
    std::rethrow_exception(error);
  return picture;
}

} // namespace avuz
