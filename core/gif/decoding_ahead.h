#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace avuz {

class Stream;

// Decodes the pixel data of the frames of a file on worker threads while
// the file is still being read. Only a read with nothing to tolerate counts:
// whatever a plain read would report, or decode differently, abandons the
// decoding, and the file is to be read again the plain way.
class TDecodingAhead {
public:
  // Decodes one frame's data on a worker; answers whether it decoded with
  // nothing to tolerate.
  using Decode = std::function<bool()>;
  // Gives the frame what was decoded, on the reading thread.
  using Take = std::function<void()>;

  TDecodingAhead();
  // Waits for the decodings that are running.
  ~TDecodingAhead();
  TDecodingAhead(const TDecodingAhead&) = delete;
  TDecodingAhead& operator=(const TDecodingAhead&) = delete;

  // Queues a decoding that holds bytes of data; waits while too much data
  // is queued already.
  void Add(std::size_t bytes, Decode decode, Take take);
  void Abandon() { clean_ = false; }
  // Thrown to stop reading once the decoding is abandoned.
  struct Stopped {};
  // Throws Stopped once abandoned: the rest of the file is read plainly anyway.
  void StopIfAbandoned() const {
    if (!clean_)
      throw Stopped{};
  }
  // Waits for every decoding; where nothing was abandoned, runs the takes in
  // the order they came and answers true.
  bool Finish();

private:
  struct Job {
    std::size_t bytes;
    Decode decode;
  };

  void Work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  std::size_t bytesQueued_ = 0;
  bool closing_ = false;
  std::atomic<bool> clean_{true};
  std::vector<Take> takes_;
  std::vector<std::thread> workers_;
};

// Reads the pixel data of an image block as it stands, from the LZW code
// size byte through the terminating empty sub-block, into data; answers
// false where the stream ends before the terminator.
bool ReadImageDataBlocks(Stream& stream, std::vector<std::uint8_t>& data);

} // namespace avuz
