/*
 * Checks an animation against what Flash players accept, then builds the movie. The frame rate
 * comes from the shortest delay. Each played frame is composited by PlayAnimationFrames,
 * compressed through FlashImageLoader and added to the creator in frame order. The stream is made
 * and saved last. Every check that throws runs before the file is written.
 */
#include "swf/flash_export.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "gif/animation_frames.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "swf/flash_image_loader.h"
#include "swf/swf_slide_show_creator.h"

namespace avuz {

namespace {

std::string Number(std::int64_t value) {
  // Thousands apart with a space, as the messages show sizes.
  std::string digits = std::to_string(value), text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes before every group of three digits counted from the right, so 1234567 becomes 1
    // 234 567.
    if (i > 0 && (digits.size() - i) % 3 == 0)
      text += ' ';
    text += digits[i];
  }
  return text;
}

const TGIFGraphicControlExtension* LastControlBlock(const TGIFSubImage& frame) {
  const TGIFGraphicControlExtension* last = nullptr;
  // The last control block wins over earlier ones.
  for (const auto& extension : frame.Extensions())
    if (auto* control = dynamic_cast<const TGIFGraphicControlExtension*>(extension.get()))
      last = control;
  return last;
}

// The painter passes over empty frames and plays the others.
bool Played(const TGIFSubImage& frame) { return !frame.IsEmpty(); }

} // namespace

int ShortestDelay(const TGIFImage& animation) {
  int shortest = -1;
  for (int i = 0; i < animation.Frames().Count(); ++i)
    for (const auto& extension : animation.Frames()[i].Extensions())
      if (auto* control = dynamic_cast<const TGIFGraphicControlExtension*>(extension.get()))
        shortest = shortest < 0 ? control->Delay() : std::min<int>(shortest, control->Delay());
  if (shortest < 0)
    return 100;
  return std::max(shortest, 1);
}

// A delay of 5 gives 1000 / 50 = 20 frames per second, and 1 gives 100; 150 gives 0, which is
// raised to 1.
int FlashFrameRate(int shortestDelay) { return std::max(1000 / (10 * std::max(shortestDelay, 1)), 1); }

int FlashFrameDelay(const TGIFSubImage& frame) {
  const TGIFGraphicControlExtension* control = LastControlBlock(frame);
  const int delay = control ? control->Delay() : 0;
  // A frame without a delay is shown for 4 hundredths, which is 40 ms after the callers scale it
  // by 10.
  return delay == 0 ? 4 : delay;
}

FlashExportResult ExportFlashMovie(TGIFImage& animation, const std::string& fileName, TColor background,
                                   const FlashExportProgress& progress, unsigned threads) {
  if (animation.Frames().Count() == 0)
    throw std::runtime_error("The animation has no frames: there is nothing to put in a Flash movie.");
  const int width = animation.Width(), height = animation.Height();
  if (width <= 0 || height <= 0)
    throw std::runtime_error("The animation is " + Number(width) + " x " + Number(height) +
                             " pixels: a Flash movie needs a picture of at least 1 x 1 pixel.");
  // A 5000 x 4000 screen passes the side test but has 20 000 000 pixels, more than 16 777 215, and
  // is refused.
  if (width > kFlashMaxBitmapSide || height > kFlashMaxBitmapSide ||
      std::int64_t(width) * height > kFlashMaxBitmapPixels)
    throw std::runtime_error("The animation is " + Number(width) + " x " + Number(height) +
                             " pixels: Flash players show pictures of at most " + Number(kFlashMaxBitmapSide) +
                             " pixels a side and " + Number(kFlashMaxBitmapPixels) +
                             " pixels in all. Make the animation smaller to export it.");
  int played = 0;
  for (int i = 0; i < animation.Frames().Count(); ++i)
    played += Played(animation.Frames()[i]);
  if (played == 0)
    throw std::runtime_error("Every frame of the animation is empty (0 x 0 pixels): there is nothing to show in a "
                             "Flash movie.");

  FlashExportResult result;
  result.frameRate = FlashFrameRate(ShortestDelay(animation));
  TSWFSlideShowCreator creator;
  creator.CreateMovie(height, width, result.frameRate);
  std::int64_t movieFrames = 0;
  for (int i = 0; i < animation.Frames().Count(); ++i)
    if (Played(animation.Frames()[i]))
      movieFrames += creator.FramesFor(FlashFrameDelay(animation.Frames()[i]) * 10) + 1;
  if (movieFrames > kFlashMaxFrames)
    throw std::runtime_error("The Flash movie would have " + Number(movieFrames) + " frames at " +
                             Number(result.frameRate) + " frames per second, more than the " +
                             Number(kFlashMaxFrames) +
                             " a Flash movie can hold. Remove frames or make the delays more alike to export it.");

  // The pictures are composed here, one after another as each depends on
  // the one before, and loaded (compressed) on other threads.
  FlashImageLoader loader(threads, [&](std::unique_ptr<TFlashImage> image, int durationMilliseconds) {
    // The loader calls this on the calling thread in frame order, so creator and result are
    // touched from this thread only; progress counts against the played frames.
    creator.AddImage(std::move(image), durationMilliseconds);
    ++result.pictures;
    if (progress)
      progress(result.pictures, played);
  });
  PlayAnimationFrames(animation, background, [&](int frame, const Bitmap& picture, int) {
    loader.Add(picture, FlashFrameDelay(animation.Frames()[frame]) * 10);
    return true;
  });
  // Waits for the batches still running and hands over their images; an exception from loading is
  // thrown here or from Add.
  loader.Finish();
  if (result.pictures == 0)
    throw std::runtime_error("No frame of the animation could be shown: there is nothing to put in a Flash movie.");
  creator.MakeStream();
  creator.SaveToFile(fileName);
  // Read back after saving: fileLength is the uncompressed length from the header, while fileSize
  // is what the file system reports.
  result.movieFrames = creator.Movie()->FrameCount();
  result.fileLength = creator.Movie()->FileLength();
  result.fileSize = std::filesystem::file_size(fileName);
  return result;
}

} // namespace avuz
