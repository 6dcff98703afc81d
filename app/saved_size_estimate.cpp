/*
 * Measures a document copy's saved size on one background thread by encoding it into a stream that
 * only counts bytes. Measure and Clear run on the UI thread: under mutex_ they hand over or drop
 * the pending copy, bump latestRequest_ and raise abandon_. Run takes the pending copy, clears
 * abandon_ and encodes it. The figure returns as a queued call to Finished on this object's
 * thread, which drops results of any request older than the latest.
 */
#include "saved_size_estimate.h"

#include "common/stream.h"
#include "gif/gif_image.h"

namespace avuz {

namespace {

// Thrown out of SaveToStream to unwind an abandoned encoding; Run's catch-all swallows it.
struct Abandoned {};

// Counts the encoded bytes and gives up as soon as a newer request arrives.
class AbandonableCount final : public CountingStream {
public:
  explicit AbandonableCount(const std::atomic<bool>& abandon) : abandon_(abandon) {}
  void Write(const void* buffer, std::size_t count) override {
    if (abandon_.load(std::memory_order_relaxed))
      throw Abandoned{};
    CountingStream::Write(buffer, count);
  }

private:
  const std::atomic<bool>& abandon_;
};

} // namespace

TSavedSizeEstimate::TSavedSizeEstimate(QObject* parent) : QObject(parent) {}

// stopping_ wakes a waiting worker so it returns, and abandon_ cuts a running encoding short at
// its next write, so the join does not wait for a whole save.
TSavedSizeEstimate::~TSavedSizeEstimate() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    abandon_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable())
    worker_.join();
}

void TSavedSizeEstimate::Measure(std::unique_ptr<TGIFImage> copy) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(copy);
    // Three Measure calls before the worker wakes leave only the third copy pending, tagged 3;
    // results tagged 1 or 2 fail the check in Finished.
    pendingRequest_ = ++latestRequest_;
    abandon_ = true;
  }
  bytes_.reset();
  // The thread starts on the first Measure and then loops in Run until the destructor stops it.
  if (!worker_.joinable())
    worker_ = std::thread([this] { Run(); });
  wake_.notify_one();
}

void TSavedSizeEstimate::Clear() {
  {
    std::lock_guard lock(mutex_);
    pending_.reset();
    // Bumping the number makes a result already queued for the old request fail the check in
    // Finished.
    ++latestRequest_;
    abandon_ = true;
  }
  bytes_.reset();
}

void TSavedSizeEstimate::Run() {
  for (;;) {
    std::unique_ptr<TGIFImage> document;
    std::uint64_t request = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || pending_; });
      if (stopping_)
        return;
      document = std::move(pending_);
      request = pendingRequest_;
      // Cleared under the lock after taking the copy, so only a Measure or Clear that comes later
      // stops this encoding.
      abandon_ = false;
    }
    try {
      AbandonableCount count(abandon_);
      document->SaveToStream(count);
      QMetaObject::invokeMethod(
          this, [this, request, bytes = count.Size()] { Finished(request, bytes); }, Qt::QueuedConnection);
    } catch (...) {
      // Abandoned, or a document that cannot be saved: there is no figure to show.
    }
  }
}

void TSavedSizeEstimate::Finished(std::uint64_t request, std::int64_t bytes) {
  // Drops figures of superseded requests.
  if (request != latestRequest_)
    return;
  bytes_ = bytes;
  emit measured();
}

} // namespace avuz
