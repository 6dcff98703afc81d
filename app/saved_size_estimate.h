#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace avuz {

class TGIFImage;

// The size the document would have if it were saved now, encoded on a thread
// of its own so that editing a large animation never waits for it. A newer
// request abandons the one being encoded; only the latest one is reported.
class TSavedSizeEstimate final : public QObject {
  Q_OBJECT

public:
  explicit TSavedSizeEstimate(QObject* parent = nullptr);
  ~TSavedSizeEstimate() override;

  // Measures this copy of the document; pixels are shared copy-on-write, so
  // the copy costs no pixels and the editor may go on changing its own.
  void Measure(std::unique_ptr<TGIFImage> copy);
  // Forgets the figure and abandons any measurement under way.
  void Clear();
  // The figure of the latest request, once it is known.
  std::optional<std::int64_t> Bytes() const { return bytes_; }

signals:
  void measured();

private:
  void Run();
  void Finished(std::uint64_t request, std::int64_t bytes);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::unique_ptr<TGIFImage> pending_;
  std::uint64_t pendingRequest_ = 0;
  bool stopping_ = false;
  // Set to stop the encoding under way at its next write.
  std::atomic<bool> abandon_{false};
  std::thread worker_;

  // UI thread only.
  std::uint64_t latestRequest_ = 0;
  std::optional<std::int64_t> bytes_;
};

} // namespace avuz
