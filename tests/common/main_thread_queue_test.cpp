/*
 * Tests a queue that lets worker threads run calls on the UI thread. From another thread, CallSync
 * queues the call, fires the wake handler and blocks until the UI thread pumps with RunPending,
 * then returns true. On the UI thread the call runs at once. A stop flag plus NotifyStop releases
 * a blocked caller with false and without running its call, and later calls are refused.
 * Exceptions from the call reach the caller, and Post queues without waiting, with posted calls
 * running in order on the next pump.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/main_thread_queue.h"

namespace avuz::test {
namespace {

// Runs the queue on this (the UI) thread until the future is ready.
template <typename T>
T PumpUntil(MainThreadQueue& queue, std::future<T>& result) {
  // Polls with a 1 ms timeout so this thread keeps pumping queued calls; blocking on get() here
  // would deadlock, since the worker's CallSync waits for this thread to run its call.
  while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
    queue.RunPending();
  return result.get();
}

TEST(MainThreadQueue, CallFromAWorkerRunsOnTheUiThreadAndWaitsForIt) {
  MainThreadQueue queue;
  std::atomic<int> wakes = 0;
  queue.SetWakeHandler([&] { ++wakes; });
  std::atomic<bool> stop = false;
  std::thread::id ranOn;
  // std::launch::async forces a real second thread; a deferred launch would run the call on this
  // thread and never queue it.
  auto result = std::async(std::launch::async, [&] { return queue.CallSync([&] { ranOn = std::this_thread::get_id(); }, stop); });

  EXPECT_TRUE(PumpUntil(queue, result));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  // One queued call fires the wake handler exactly once.
  EXPECT_EQ(wakes, 1);
}

TEST(MainThreadQueue, OnTheUiThreadACallRunsAtOnce) {
  MainThreadQueue queue;
  std::atomic<bool> stop = false;
  bool ran = false;
  EXPECT_TRUE(queue.CallSync([&] { ran = true; }, stop));
  EXPECT_TRUE(ran);
  // Nothing was queued because the call ran directly, so there is nothing left to pump.
  EXPECT_FALSE(queue.RunPending());
}

TEST(MainThreadQueue, AStopRequestReleasesAWaitingCallerWithoutRunningTheCall) {
  MainThreadQueue queue;
  std::atomic<bool> stop = false;
  std::atomic<bool> waiting = false;
  queue.SetWakeHandler([&] { waiting = true; });
  bool ran = false;
  auto result = std::async(std::launch::async, [&] { return queue.CallSync([&] { ran = true; }, stop); });
  // The wake handler fires once the call is queued, so the stop below comes while the worker is
  // inside CallSync.
  while (!waiting)
    std::this_thread::yield();

  // Setting the flag and then calling NotifyStop releases the worker; its call is dropped, as the
  // RunPending below finds nothing to run.
  stop = true;
  queue.NotifyStop();
  EXPECT_FALSE(result.get());
  EXPECT_FALSE(queue.RunPending());
  EXPECT_FALSE(ran);

  // Already stopped: refused without queueing.
  EXPECT_FALSE(queue.CallSync([&] { ran = true; }, stop));
  EXPECT_FALSE(ran);
}

TEST(MainThreadQueue, AnErrorOfTheCallReachesTheCaller) {
  MainThreadQueue queue;
  std::atomic<bool> stop = false;
  auto result = std::async(std::launch::async, [&] {
    try {
      // The throw happens on the UI thread inside RunPending and comes back out of CallSync on the
      // worker thread.
      queue.CallSync([] { throw std::runtime_error("canvas gone"); }, stop);
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  });
  EXPECT_EQ(PumpUntil(queue, result), "canvas gone");
}

TEST(MainThreadQueue, PostedCallsRunInOrderOnTheNextPump) {
  MainThreadQueue queue;
  std::string order;
  std::thread([&] {
    queue.Post([&] { order += 'a'; });
    queue.Post([&] { order += 'b'; });
  }).join();
  // Post runs nothing itself: the calls wait for the next RunPending even though the posting
  // thread has already finished.
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(queue.RunPending());
  EXPECT_EQ(order, "ab");
}

} // namespace
} // namespace avuz::test
