#include "swf/flash_image_loader.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace avuz {

// Each thread holds a screenful or more: as the other work ahead of its use,
// at most four by default.
FlashImageLoader::FlashImageLoader(unsigned threads, Loaded loaded)
    : threads_(threads == 0 ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) : threads),
      loaded_(std::move(loaded)) {}

FlashImageLoader::~FlashImageLoader() {
  stop_ = true;
  // Each future waits for its batch as it goes.
  running_.clear();
}

void FlashImageLoader::Add(const Bitmap& picture, int durationMilliseconds) {
  if (threads_ == 1) {
    auto image = std::make_unique<TFlashImage>(nullptr);
    image->LoadFromHandle(picture);
    loaded_(std::move(image), durationMilliseconds);
    return;
  }
  filling_.pictures.push_back(picture);
  filling_.durations.push_back(durationMilliseconds);
  filling_.pixels += std::size_t(picture.Width()) * std::size_t(picture.Height());
  if (filling_.pixels >= kBatchPixels)
    Start();
  // The progress the images report keeps up with the threads.
  while (!running_.empty() && running_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    HandOverOldest();
}

void FlashImageLoader::Finish() {
  if (!filling_.pictures.empty())
    Start();
  while (!running_.empty())
    HandOverOldest();
}

void FlashImageLoader::Start() {
  if (running_.size() == threads_)
    HandOverOldest();
  running_.push_back(std::async(std::launch::async, [batch = std::exchange(filling_, {}), this]() mutable {
    Load(batch, stop_);
    return std::move(batch);
  }));
}

void FlashImageLoader::HandOverOldest() {
  Batch batch = running_.front().get();
  running_.pop_front();
  HandOver(batch);
}

void FlashImageLoader::HandOver(Batch& batch) {
  for (std::size_t i = 0; i < batch.images.size(); ++i)
    loaded_(std::move(batch.images[i]), batch.durations[i]);
  if (batch.error)
    std::rethrow_exception(batch.error);
}

void FlashImageLoader::Load(Batch& batch, const std::atomic<bool>& stop) {
  for (Bitmap& picture : batch.pictures) {
    if (stop)
      return;
    try {
      auto image = std::make_unique<TFlashImage>(nullptr);
      image->LoadFromHandle(picture);
      batch.images.push_back(std::move(image));
    } catch (...) {
      batch.error = std::current_exception();
      return;
    }
    // The copy is not needed any more.
    picture = Bitmap();
  }
}

} // namespace avuz
