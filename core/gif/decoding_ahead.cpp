#include "gif/decoding_ahead.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "common/stream.h"

namespace avuz {

namespace {

// Enough queued to keep every worker busy, little enough not to hold a
// large part of the file twice.
constexpr std::size_t kJobsQueuedPerWorker = 2;
constexpr std::size_t kBytesQueued = std::size_t(32) << 20;

} // namespace

TDecodingAhead::TDecodingAhead() {
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  workers_.reserve(workers);
  try {
    for (unsigned i = 0; i < workers; ++i)
      workers_.emplace_back(&TDecodingAhead::Work, this);
  } catch (const std::system_error&) {
    // Without a worker nothing would decode: the file is read plainly.
    if (workers_.empty())
      Abandon();
  }
}

TDecodingAhead::~TDecodingAhead() { Finish(); }

void TDecodingAhead::Add(std::size_t bytes, Decode decode, Take take) {
  if (!clean_)
    return;
  takes_.push_back(std::move(take));
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    return queue_.empty() ||
           (queue_.size() < kJobsQueuedPerWorker * workers_.size() && bytesQueued_ + bytes <= kBytesQueued);
  });
  queue_.push_back({bytes, std::move(decode)});
  bytesQueued_ += bytes;
  lock.unlock();
  changed_.notify_all();
}

bool TDecodingAhead::Finish() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_)
    if (worker.joinable())
      worker.join();
  if (!clean_)
    return false;
  for (Take& take : std::exchange(takes_, {}))
    take();
  return true;
}

void TDecodingAhead::Work() {
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    if (queue_.empty())
      return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    bytesQueued_ -= job.bytes;
    lock.unlock();
    changed_.notify_all();
    // Once abandoned, the file is read again anyway.
    if (clean_) {
      try {
        if (!job.decode())
          clean_ = false;
      } catch (...) {
        // The plain read meets the same failure and reports it.
        clean_ = false;
      }
    }
  }
}

bool ReadImageDataBlocks(Stream& stream, std::vector<std::uint8_t>& data) {
  std::uint8_t byte = 0;
  if (!stream.ReadByte(byte))
    return false;
  data.push_back(byte);
  for (;;) {
    if (!stream.ReadByte(byte))
      return false;
    data.push_back(byte);
    if (byte == 0)
      return true;
    const std::size_t at = data.size();
    data.resize(at + byte);
    if (stream.Read(data.data() + at, byte) != byte)
      return false;
  }
}

} // namespace avuz
