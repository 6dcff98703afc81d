/*
 * Runs saving and Flash export on a worker thread through RunOnWorker, each working on a QuietCopy
 * of the animation. Progress from the worker is posted back and run on the calling thread. The
 * lambdas capture locals by reference, and these live until RunOnWorker returns.
 */
#include "file_workers.h"

#include <utility>

#include "gif/gif_image.h"
#include "run_on_worker.h"

namespace avuz {

std::unique_ptr<TGIFImage> QuietCopy(TGIFImage& animation) {
  auto copy = std::make_unique<TGIFImage>();
  // The callback is taken off for the Assign and then put back, so the copying reports nothing to
  // the shown bar.
  const auto shownProgress = std::exchange(animation.OnProgress, nullptr);
  copy->Assign(&animation);
  animation.OnProgress = shownProgress;
  return copy;
}

void SaveOnWorker(TGIFImage& animation, const std::string& fileName) {
  const std::unique_ptr<TGIFImage> copy = QuietCopy(animation);
  // Read after QuietCopy has restored the callback, so this is the animation's own callback.
  const auto shownProgress = animation.OnProgress;
  RunOnWorker(
      [&](const PostToCaller& post) {
        // Without a shown callback, the copy reports no progress.
        if (shownProgress)
          copy->OnProgress = [&](TProgressStage stage, int percent, const std::string& message) {
            // stage, percent and message are copied into the posted call, because the worker's
            // callback arguments end with this call.
            post([&shownProgress, stage, percent, message] { shownProgress(stage, percent, message); });
          };
        copy->SaveToFile(fileName);
      },
      QEventLoop::ExcludeUserInputEvents);
  // Reached only after SaveToFile returns, so the original takes the flags the copy wrote; if the
  // save throws, the animation is left unchanged.
  animation.TakePackedFieldsOf(*copy);
}

FlashExportResult ExportFlashOnWorker(TGIFImage& animation, const std::string& fileName,
                                      const std::function<void(int, int)>& progress) {
  const std::unique_ptr<TGIFImage> copy = QuietCopy(animation);
  FlashExportResult result;
  RunOnWorker(
      [&](const PostToCaller& post) {
        // result is written on the worker and read only after RunOnWorker returns.
        result = ExportFlashMovie(*copy, fileName, kFlashBackground, [&](int done, int total) {
          post([&progress, done, total] { progress(done, total); });
        });
      },
      QEventLoop::ExcludeUserInputEvents);
  return result;
}

} // namespace avuz
