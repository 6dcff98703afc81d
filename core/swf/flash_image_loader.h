#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "raster/bitmap.h"
#include "swf/flash_objects.h"

namespace avuz {

// Loads pictures into bitmap definitions (LoadFromHandle: the colour table
// reduction and the zlib compression, most of a Flash export's work) on
// several threads, and hands the images over in the order the pictures came.
// Pictures go in batches of about kBatchPixels, so that a thread costs little
// beside its batch; at most one batch per thread is under way and one more is
// filling, so a long animation holds no more than a few pictures at a time.
// The images are the same as loaded one after another.
class FlashImageLoader {
public:
  using Loaded = std::function<void(std::unique_ptr<TFlashImage> image, int durationMilliseconds)>;

  // threads: 0 for as many as the machine has, up to four. With one, every
  // picture is loaded and handed over at once, on the calling thread.
  FlashImageLoader(unsigned threads, Loaded loaded);
  // Batches under way stop after their current picture and are dropped.
  ~FlashImageLoader();
  FlashImageLoader(const FlashImageLoader&) = delete;
  FlashImageLoader& operator=(const FlashImageLoader&) = delete;

  // Takes a copy of the picture. Hands over the images of the batches done
  // so far; what loading one of them or handing it over threw is thrown
  // here, after the images before it.
  void Add(const Bitmap& picture, int durationMilliseconds);
  // Loads what is left and hands everything over.
  void Finish();

private:
  static constexpr std::size_t kBatchPixels = std::size_t(1) << 18;

  struct Batch {
    std::vector<Bitmap> pictures;
    std::vector<int> durations;
    std::size_t pixels = 0;
    std::vector<std::unique_ptr<TFlashImage>> images;
    // Of the picture after the last one loaded.
    std::exception_ptr error;
  };

  void Start();
  // The oldest batch under way, waiting for it.
  void HandOverOldest();
  void HandOver(Batch& batch);
  static void Load(Batch& batch, const std::atomic<bool>& stop);

  unsigned threads_;
  Loaded loaded_;
  Batch filling_;
  std::deque<std::future<Batch>> running_;
  std::atomic<bool> stop_{false};
};

} // namespace avuz
