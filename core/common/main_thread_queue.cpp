/*
 * Lets other threads run work on the UI thread. CallSync and Post queue an entry under mutex_ and
 * call the wake handler outside the lock. RunPending drains the queue on the UI thread, and
 * changed_ wakes CallSync waiters when their entry is done or skipped.
 */
#include "common/main_thread_queue.h"

namespace avuz {

MainThreadQueue& MainThreadQueue::Instance() {
  static MainThreadQueue queue;
  return queue;
}

bool MainThreadQueue::CallSync(std::function<void()> call, const std::atomic<bool>& stop) {
  if (stop)
    return false;
  if (IsMainThread()) {
    call();
    return true;
  }
  auto entry = std::make_shared<Entry>();
  entry->call = std::move(call);
  entry->stop = &stop;
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(entry);
    wake = wake_;
  }
  if (wake)
    wake();
  std::unique_lock lock(mutex_);
  // Leaves once the call finished, or when stop was raised before the UI thread started it; a
  // started call is always waited for.
  changed_.wait(lock, [&] { return entry->done || (!entry->started && *entry->stop); });
  if (!entry->done) {
    // The entry may still be queued; if RunPending already dropped it, nothing is erased.
    std::erase(pending_, entry);
    return false;
  }
  if (entry->error)
    std::rethrow_exception(entry->error);
  return true;
}

void MainThreadQueue::Post(std::function<void()> call) {
  auto entry = std::make_shared<Entry>();
  entry->call = std::move(call);
  entry->stop = nullptr;
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(entry));
    wake = wake_;
  }
  if (wake)
    wake();
}

bool MainThreadQueue::RunPending() {
  bool ran = false;
  std::unique_lock lock(mutex_);
  while (!pending_.empty()) {
    std::shared_ptr<Entry> entry = pending_.front();
    pending_.pop_front();
    if (entry->stop && *entry->stop) {
      // Wakes the skipped entry's CallSync so it answers false.
      changed_.notify_all();
      continue;
    }
    entry->started = true;
    // Unlocked while the call runs, so the call and other threads can queue work.
    lock.unlock();
    try {
      entry->call();
    } catch (...) {
      entry->error = std::current_exception();
    }
    lock.lock();
    entry->done = true;
    ran = true;
    changed_.notify_all();
  }
  return ran;
}

void MainThreadQueue::NotifyStop() {
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

void MainThreadQueue::SetWakeHandler(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

} // namespace avuz
