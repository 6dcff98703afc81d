#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/color_value.h"
#include "imaging/export_settings.h"
#include "raster/bitmap.h"

namespace avuz {

class TGIFImage;

// Formats without transparency show the page's usual white where the
// animation lets the page show through.
inline constexpr TColor kExportBackground = RGB(255, 255, 255);

struct FrameExportFailure {
  int frame = 0;
  std::string file;
  std::string message;
};

struct FrameExportResult {
  std::vector<std::string> written;
  std::vector<FrameExportFailure> failures;
};

// The frame as ExportFrames writes it in a format without transparency;
// an empty bitmap when the frame is not shown (it lies behind an empty
// frame or does not render).
Bitmap ComposedFrame(const TGIFImage& document, int frame);

// Writes each of the frames (indices into the whole animation, in any
// order) to its own file named by ExportFileName, as the preview shows the
// frame: composited over what earlier frames left. PNG keeps transparency;
// the other formats show kExportBackground there. A frame that cannot be
// rendered or written is a failure; the others are written all the same,
// each file completely or not at all. progress is told after each frame.
FrameExportResult ExportFrames(const TGIFImage& document, std::vector<int> frames, const std::string& chosenName,
                               const FrameExportOptions& options,
                               const std::function<void(int done, int total)>& progress = {});

} // namespace avuz
