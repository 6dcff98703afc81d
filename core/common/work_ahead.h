#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace avuz {

// Prepares the items of positions first..last ahead of their use on worker
// threads, and hands them over one by one in position order. Reading an item
// runs one position at a time, in order (a decoder's state allows no more);
// finishing it runs for several items at once. At most a few items wait in
// memory. Whatever reading or finishing throws is rethrown by Next for that
// position; once something failed, nothing more is read.
template <typename T>
class WorkAhead {
public:
  using Read = std::function<T(std::int64_t position)>;
  using Finish = std::function<void(T& item)>;

  WorkAhead(std::int64_t first, std::int64_t last, Read read, Finish finish)
      : last_(last), read_(std::move(read)), finish_(std::move(finish)), nextToRead_(first), nextToHand_(first) {
    const int workers = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    // Room for every worker's item and one more read while they finish.
    slots_.resize(std::size_t(workers) + 1);
    workers_.reserve(std::size_t(workers));
    for (int i = 0; i < workers; ++i)
      workers_.emplace_back(&WorkAhead::Work, this);
  }

  // Stops reading and waits for the workers; items not handed over are
  // dropped.
  ~WorkAhead() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
      worker.join();
  }

  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;

  // The next position's item, waiting for it. Called at most once per
  // position.
  T Next() {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[std::size_t(nextToHand_ % std::int64_t(slots_.size()))];
    changed_.wait(lock, [&] { return slot.ready; });
    slot.ready = false;
    ++nextToHand_;
    T item = std::move(slot.item);
    const std::exception_ptr error = std::exchange(slot.error, nullptr);
    lock.unlock();
    changed_.notify_all();
    if (error)
      std::rethrow_exception(error);
    return item;
  }

private:
  struct Slot {
    bool ready = false;
    T item{};
    std::exception_ptr error;
  };

  void Work() {
    const auto size = std::int64_t(slots_.size());
    for (;;) {
      std::int64_t position;
      T item{};
      std::exception_ptr error;
      {
        const std::lock_guard reading(readMutex_);
        {
          std::unique_lock lock(mutex_);
          changed_.wait(lock, [&] {
            return stopping_ || failed_ || nextToRead_ > last_ || nextToRead_ < nextToHand_ + size;
          });
          if (stopping_ || failed_ || nextToRead_ > last_)
            return;
          position = nextToRead_++;
        }
        try {
          item = read_(position);
        } catch (...) {
          error = std::current_exception();
          // Before the next reader may start.
          const std::lock_guard lock(mutex_);
          failed_ = true;
        }
      }
      if (!error) {
        try {
          finish_(item);
        } catch (...) {
          error = std::current_exception();
        }
      }
      {
        const std::lock_guard lock(mutex_);
        Slot& slot = slots_[std::size_t(position % size)];
        failed_ |= error != nullptr;
        slot.item = std::move(item);
        slot.error = std::move(error);
        slot.ready = true;
      }
      changed_.notify_all();
    }
  }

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
