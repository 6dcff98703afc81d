/*
 * Converts the first video stream of an AVI file into an animated GIF. ConvertAviToGif walks the
 * reader through its steps in order, reporting progress and checking for cancel after each, and
 * checks the frame count against the pixel limit. A WorkAhead then decodes and reduces frames on
 * other threads while this thread appends them with their delay. AviFrameDelay and AviFileName
 * supply the delay per frame and the file that is actually opened.
 */
#include "video/avi_to_gif.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <vector>

#include "color/reduce_colors.h"
#include "common/gif_exception.h"
#include "common/work_ahead.h"
#include "gif/animation_edits.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_text_blocks.h"
#include "optimize/color_map_optimizer.h"
#include "video/avi_reader.h"
#include "video/packed_dib.h"

namespace avuz {

int AviFrameDelay(std::uint32_t scale, std::uint32_t rate) {
  // Adding rate before dividing by 2 × rate rounds scale × 100 / rate to the nearest integer:
  // scale 1 and rate 15 give 215 / 30 = 7, and scale 1001 and rate 30000 give 3.
  const std::uint64_t delay = rate != 0 ? (std::uint64_t(scale) * 200 + rate) / (std::uint64_t(rate) * 2) : scale / 100;
  // A stream slower than a frame per 655 seconds still plays, at the longest delay.
  return int(std::min<std::uint64_t>(delay, 0xFFFF));
}

std::string AviFileName(const std::string& path) {
  std::filesystem::path name(path);
  std::string extension = name.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  // "clip.AVI" is kept, "clip.mpg" becomes "clip.avi", and a name with no extension gets ".avi"
  // appended.
  return extension == ".avi" ? path : name.replace_extension(".avi").string();
}

void ConvertAviToGif(TGIFImage& image, const std::string& path, TAviProgress& progress) {
  const std::string fileName = AviFileName(path);
  // The bar has no length until the frame count is known.
  progress.SetMaximum(0);

  progress.Report("Opening AVI file...");
  AviReader reader(fileName);
  // A cancel between these steps returns with the image untouched.
  if (progress.Cancelled())
    return;
  progress.Report("Opening AVI data stream...");
  reader.OpenStream();
  if (progress.Cancelled())
    return;
  progress.Report("Scanning AVI data stream info...");
  const AviStreamInfo& info = reader.StreamInfo();
  const int delay = AviFrameDelay(info.Scale, info.Rate);
  if (progress.Cancelled())
    return;
  progress.Report("Getting AVI data stream format...");
  // Read once; every frame's colour table is overlaid from this copy.
  const std::vector<std::uint8_t> format = reader.ReadFormat();
  progress.Report("Reading AVI start stream...");
  reader.BeginStreaming();
  if (progress.Cancelled())
    return;
  progress.Report("Reading AVI frames...");
  reader.OpenDecoder();
  if (progress.Cancelled())
    return;
  image.PaletteMethod = pmNetscape216;
  image.DitherStyle = dsFloydSteinberg;

  // Dividing the limit instead of multiplying the three values avoids overflow: at 640 x 480 the
  // limit allows 1,000,000,000 / 307,200 = 3255 frames, so 3256 frames throw.
  if (info.Length > kMaxAviImportPixels / (std::int64_t(info.Width) * info.Height))
    throw GIFException("AVI video too large to import (" + std::to_string(info.Length) + " frames of " +
                       std::to_string(info.Width) + " x " + std::to_string(info.Height) + " pixels)");
  const std::int64_t last = info.Length - 1;
  // An empty stream gives last = -1, so the bar's maximum is held at 0 and the loop below adds
  // nothing.
  progress.SetMaximum(int(std::clamp<std::int64_t>(last, 0, INT32_MAX)));
  progress.Report("Decompressing AVI frames (Total " + std::to_string(last) + ")...");
  // The next frames are decoded and reduced on other threads while this one
  // is added; AddFrame takes an indexed picture as it is, so reducing it
  // beforehand with the document's settings gives the same frame.
  const TPaletteMethod method = image.PaletteMethod;
  const TDitherStyle style = image.DitherStyle;
  const int paletteBits = image.PaletteBits();
  // The callbacks refer to reader, format and the settings by reference; those are declared
  // earlier, so frames is destroyed before them.
  WorkAhead<Bitmap> frames(
      info.Start, info.Start + last,
      [&](std::int64_t position) {
        const std::span<std::uint8_t> frame = reader.GetFrame(position);
        OverlayFormatColors(frame, format);
        return PackedDibToBitmap(frame);
      },
      [&](Bitmap& picture) {
        // Pictures that are already indexed keep their own palette.
        if (!IsIndexed(picture.Format()))
          picture = ReduceBitmapColors(picture, method, style, paletteBits);
      });
  for (std::int64_t position = info.Start; position <= info.Start + last && !progress.Cancelled(); ++position) {
    Bitmap picture = frames.Next();
    progress.Report("Reading frame palette...");
    progress.Report("Creating GIF frame " + std::to_string(position) + "...");
    progress.Step();
    const int index = image.AddFrame(std::move(picture));
    TGIFSubImage& added = image.Frames()[index];
    // The loop extension goes on the first frame only, once that frame exists.
    if (index == 0)
      AddLoopExtension(image, 0, 0);
    auto control = std::make_unique<TGIFGraphicControlExtension>(added);
    // The delay was clamped to 16 bits, so the cast keeps its value.
    control->SetDelay(std::uint16_t(delay));
    added.Extensions().Add(std::move(control));
  }

  // This guards Frames()[0] below; a cancelled import keeps its frames but is not optimized.
  if (progress.Cancelled() || image.IsEmpty())
    return;
  progress.Report("Optimizing GIF color palette...");
  RunColorMapOptimizer(image);
  TGIFSubImage& first = image.Frames()[0];
  first.Extensions().Add(std::make_unique<TGIFCommentExtension>(first));
}

} // namespace avuz
