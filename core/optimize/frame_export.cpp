/*
 * Writes chosen frames to files, each as the player shows it at that frame. ComposedFrame and
 * ExportFrames play a copy of the document from the first frame and stop once their callback
 * returns false after the last wanted frame. ExportFrames picks one of three passes by format and
 * dithering, and hands each wanted picture to WritePicture. It records a failure per frame instead
 * of stopping, so the other frames are still written.
 */
#include "optimize/frame_export.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/stream.h"
#include "gif/animation_frames.h"
#include "gif/gif_image.h"
#include "gif/play_options.h"
#include "imaging/frame_writers.h"
#include "imaging/jpeg_writer.h"
#include "imaging/png_writer.h"
#include "optimize/color_map_optimizer.h"

namespace avuz {

namespace {

// With gifOptimized, the one-frame GIF's tables are merged by RunColorMapOptimizer before saving.
void WritePicture(const std::string& path, const Bitmap& picture, const FrameExportOptions& options) {
  switch (options.format) {
  case ExportFormat::Gif: {
    std::unique_ptr<TGIFImage> document = MakeGifFrameDocument(picture, options.gifPalette);
    if (options.gifOptimized)
      RunColorMapOptimizer(*document);
    document->SaveToFile(path);
    break;
  }
  case ExportFormat::Jpeg: WriteJpegFile(path, picture, options.jpeg); break;
  case ExportFormat::Bitmap: WriteFileAtomically(path, EncodeBmpFrame(picture, options.bmpMonochrome)); break;
  case ExportFormat::Png: WritePngFile(path, picture, true); break;
  }
}

// Where the page shows through over black and over white differs: there
// the picture becomes transparent.
void MergeAlpha(Bitmap& overBlack, const Bitmap& overWhite) {
  // Pixels are four bytes, with colour in bytes 0 to 2 and alpha in byte 3. A drawn pixel matches
  // over both backgrounds and stays opaque. One where the page shows through reads 0,0,0 over
  // black and 255,255,255 over white, so it becomes black with alpha 0.
  for (int y = 0; y < overBlack.Height(); ++y) {
    std::uint8_t* black = overBlack.ScanLine(y);
    const std::uint8_t* white = overWhite.ScanLine(y);
    for (int x = 0; x < overBlack.Width(); ++x, black += 4, white += 4) {
      const bool shown = black[0] == white[0] && black[1] == white[1] && black[2] == white[2];
      if (!shown)
        black[0] = black[1] = black[2] = 0;
      black[3] = shown ? 255 : 0;
    }
  }
}

} // namespace

Bitmap ComposedFrame(const TGIFImage& document, int frame) {
  Bitmap result;
  if (frame < 0 || frame >= document.Frames().Count())
    return result;
  TGIFImage copy;
  copy.Assign(&document);
  try {
    // Returning shown < frame stops playing right after the requested frame.
    PlayAnimationFrames(copy, kExportBackground, [&](int shown, const Bitmap& picture, int) {
      if (shown == frame)
        result = picture;
      return shown < frame;
    });
  } catch (const std::exception&) {
    // A rendering failure gives the same empty bitmap as a frame that is not shown.
    return Bitmap();
  }
  return result;
}

FrameExportResult ExportFrames(const TGIFImage& document, std::vector<int> frames, const std::string& chosenName,
                               const FrameExportOptions& options,
                               const std::function<void(int, int)>& progress) {
  FrameExportResult result;
  const int total = int(frames.size());
  int done = 0;
  auto advance = [&] {
    ++done;
    if (progress)
      progress(done, total);
  };
  // The set drops duplicates and sorts them, so its last element is where playing may stop.
  std::set<int> wanted;
  for (int frame : frames) {
    if (frame < 0 || frame >= document.Frames().Count()) {
      result.failures.push_back({frame, "", "There is no such frame"});
      advance();
    } else {
      wanted.insert(frame);
    }
  }
  if (wanted.empty())
    return result;

  // Playing renders every frame and keeps the renderings: a copy takes
  // them, and the frames share their pixels with the document's.
  TGIFImage copy;
  copy.Assign(&document);
  const int last = *wanted.rbegin();
  std::set<int> reached;
  auto exportFrame = [&](int frame, const Bitmap& picture) {
    const std::string path = ExportFileName(chosenName, options.format, frame);
    try {
      WritePicture(path, picture, options);
      result.written.push_back(path);
    } catch (const std::exception& error) {
      result.failures.push_back({frame, path, error.what()});
    }
    // Marked whether written or failed, so the sweep at the end reports only frames that playing
    // never delivered.
    reached.insert(frame);
    advance();
  };

  // If playing throws, its message replaces this one for every wanted frame not yet reached.
  std::string playError = "The frame is not shown: an empty frame comes before it";
  try {
    if (options.format == ExportFormat::Png && !ShouldDither(copy.PlayOptions())) {
      // Composited over nothing, the page shows through as transparency in
      // one pass that holds one picture.
      ComposeAnimationFrames(copy, std::nullopt, [&](int frame, const Bitmap& picture, int) {
        if (wanted.count(frame))
          exportFrame(frame, picture);
        return frame < last;
      });
    } else if (options.format == ExportFormat::Png) {
      // The painter plays over a colour: what differs over black and over
      // white is where the page shows through.
      std::map<int, Bitmap> overBlack;
      // The first pass keeps pictures of wanted frames only; the second merges each with its
      // rendering over white, writes it and frees it.
      PlayAnimationFrames(copy, RGB(0, 0, 0), [&](int frame, const Bitmap& picture, int) {
        if (wanted.count(frame))
          overBlack.emplace(frame, picture);
        return frame < last;
      });
      PlayAnimationFrames(copy, RGB(255, 255, 255), [&](int frame, const Bitmap& picture, int) {
        auto it = overBlack.find(frame);
        if (it != overBlack.end()) {
          MergeAlpha(it->second, picture);
          exportFrame(frame, it->second);
          overBlack.erase(it);
        }
        return frame < last;
      });
    } else {
      PlayAnimationFrames(copy, kExportBackground, [&](int frame, const Bitmap& picture, int) {
        if (wanted.count(frame))
          exportFrame(frame, picture);
        return frame < last;
      });
    }
  } catch (const std::exception& error) {
    playError = error.what();
  }
  // Each of these fails with the file name it would have had.
  for (int frame : wanted) {
    if (!reached.count(frame)) {
      result.failures.push_back({frame, ExportFileName(chosenName, options.format, frame), playError});
      advance();
    }
  }
  return result;
}

} // namespace avuz
