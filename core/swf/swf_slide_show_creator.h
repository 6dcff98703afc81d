#pragma once

#include <memory>
#include <string>

#include "raster/bitmap.h"
#include "swf/flash_movie.h"

namespace avuz {

// Turns pictures with display times into a movie: each picture sits at the
// movie's top-left corner at its own size and fades in from about half
// transparency (alpha add -128) to opaque over its time.
class TSWFSlideShowCreator {
public:
  static constexpr std::uint16_t kDepth = 2;
  static constexpr int kStartAlphaAdd = -128;
  static constexpr int kFillMode = 2;

  // Frees any previous movie and starts a new one of width × height pixels.
  void CreateMovie(int height, int width, int frameRate);
  // The bitmap stays the caller's.
  void AddImage(const Bitmap& bitmap, int durationMilliseconds);
  // The same with the bitmap loaded beforehand (LoadFromHandle on an image
  // of no movie), as other threads load them.
  void AddImage(std::unique_ptr<TFlashImage> loaded, int durationMilliseconds);
  void MakeStream();
  bool SaveToFile(const std::string& fileName);

  // Movie frames of one fade step each that a picture shown this long
  // takes, less one: the larger of the duration and the milliseconds per
  // frame, divided by the milliseconds per frame; at least 1.
  int FramesFor(int durationMilliseconds) const;
  int FrameRate() const { return frameRate_; }
  int MillisecondsPerFrame() const { return millisecondsPerFrame_; }
  // Null before CreateMovie.
  TFlashMovie* Movie() const { return movie_.get(); }

private:
  std::unique_ptr<TFlashMovie> movie_;
  int frameRate_ = 20;
  int millisecondsPerFrame_ = 50;
  // A picture stands at the depth.
  bool placedBefore_ = false;
};

} // namespace avuz
