#include "flash_export_worker.h"

#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <thread>
#include <utility>

#include "gif/gif_image.h"

namespace avuz {

FlashExportResult ExportFlashOnWorker(TGIFImage& animation, const std::string& fileName,
                                      const std::function<void(int, int)>& progress) {
  // The copy shares the pixels and takes no callbacks along. Copying is
  // quick and must not show in the progress bar.
  TGIFImage copy;
  const auto shownProgress = std::exchange(animation.OnProgress, nullptr);
  copy.Assign(&animation);
  animation.OnProgress = shownProgress;
  QEventLoop loop;
  FlashExportResult result;
  std::exception_ptr error;
  std::thread worker([&] {
    try {
      result = ExportFlashMovie(copy, fileName, kFlashBackground, [&](int done, int total) {
        QMetaObject::invokeMethod(&loop, [&progress, done, total] { progress(done, total); }, Qt::QueuedConnection);
      });
    } catch (...) {
      error = std::current_exception();
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  if (error)
    std::rethrow_exception(error);
  return result;
}

} // namespace avuz
