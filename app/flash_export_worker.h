#pragma once

#include <functional>
#include <string>

#include "swf/flash_export.h"

namespace avuz {

class TGIFImage;

// The Flash export of a large animation takes seconds: it runs on a thread
// of its own over a copy of the animation while the calling thread's event
// loop goes on painting and delivering posted calls. What the user does
// meanwhile waits until the movie is written. progress is called on the
// calling thread; an error of the export is thrown there.
FlashExportResult ExportFlashOnWorker(TGIFImage& animation, const std::string& fileName,
                                      const std::function<void(int done, int total)>& progress);

} // namespace avuz
