#pragma once

#include <functional>
#include <memory>
#include <string>

#include "swf/flash_export.h"

namespace avuz {

class TGIFImage;

// A copy of the animation that shares its pixels and takes none of its
// callbacks along. Copying is quick and does not show in the progress bar.
std::unique_ptr<TGIFImage> QuietCopy(TGIFImage& animation);

// Writing a large animation takes seconds: these run on a thread of their
// own over a quiet copy while the calling thread's event loop goes on
// painting and delivering posted calls. What the user does meanwhile waits
// until the file is written. progress is called on the calling thread; an
// error is thrown there.

// Saves as SaveToFile does, the animation's progress callback told how far
// it is; the animation then holds the flags written, as if saved itself.
void SaveOnWorker(TGIFImage& animation, const std::string& fileName);

FlashExportResult ExportFlashOnWorker(TGIFImage& animation, const std::string& fileName,
                                      const std::function<void(int done, int total)>& progress);

} // namespace avuz
