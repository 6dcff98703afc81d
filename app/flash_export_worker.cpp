#include "flash_export_worker.h"

#include <utility>

#include "gif/gif_image.h"
#include "run_on_worker.h"

namespace avuz {

FlashExportResult ExportFlashOnWorker(TGIFImage& animation, const std::string& fileName,
                                      const std::function<void(int, int)>& progress) {
  // The copy shares the pixels and takes no callbacks along. Copying is
  // quick and must not show in the progress bar.
  TGIFImage copy;
  const auto shownProgress = std::exchange(animation.OnProgress, nullptr);
  copy.Assign(&animation);
  animation.OnProgress = shownProgress;
  FlashExportResult result;
  RunOnWorker(
      [&](const PostToCaller& post) {
        result = ExportFlashMovie(copy, fileName, kFlashBackground, [&](int done, int total) {
          post([&progress, done, total] { progress(done, total); });
        });
      },
      QEventLoop::ExcludeUserInputEvents);
  return result;
}

} // namespace avuz
