#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace avuz {

// Hands work from background threads to the UI thread and blocks the caller
// until it ran there. The UI thread runs the pending calls: the app when it
// is woken (a posted event), tests and the command-line tool themselves.
class MainThreadQueue {
public:
  // The process-wide queue; its UI thread is the first thread that asked.
  static MainThreadQueue& Instance();

  // Runs call on the UI thread and waits for it. When stop becomes true
  // before the call started, the call is skipped and false answered. An
  // exception thrown by the call is thrown here again.
  bool CallSync(std::function<void()> call, const std::atomic<bool>& stop);
  // Runs call on the UI thread later, without waiting and without a stop.
  void Post(std::function<void()> call);
  // UI thread: runs every call waiting now. Answers whether any ran.
  bool RunPending();
  // Wakes callers blocked in CallSync so they see a new stop request.
  void NotifyStop();

  bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }
  void SetMainThread(std::thread::id id) { mainThread_ = id; }
  // Told (on the calling thread) whenever a call starts waiting.
  void SetWakeHandler(std::function<void()> wake);

private:
  struct Entry {
    std::function<void()> call;
    const std::atomic<bool>* stop;  // null: never skipped
    bool started = false;
    bool done = false;
    std::exception_ptr error;
  };

  std::thread::id mainThread_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Entry>> pending_;
  std::function<void()> wake_;
};

} // namespace avuz
