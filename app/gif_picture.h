#pragma once

#include <functional>
#include <memory>

#include "common/color_value.h"
#include "gif/gif_sub_image.h"

namespace avuz {

class TGIFImage;

// A picture container holding a copy of an animation, as the preview images
// show it: painting it draws the animation onto a canvas of its own size,
// which starts the painter of an animated copy.
class TGifPicture {
public:
  TGifPicture();
  ~TGifPicture();
  TGifPicture(const TGifPicture&) = delete;
  TGifPicture& operator=(const TGifPicture&) = delete;

  // The held animation, or null when the picture is empty.
  TGIFImage* Graphic() const { return image_.get(); }
  // Stops the held animation's painters and drops it.
  void Clear();
  // Holds a new copy of source with its play options and event handlers.
  void AssignCopy(const TGIFImage& source);

  // Draws the animation and answers the canvas it was drawn on (the
  // animation's screen size), or null when there is nothing to draw.
  const Bitmap* Paint();
  // The colour behind the animation before anything was drawn.
  TColor BackgroundColor = RGB(255, 255, 255);
  // Told on the UI thread whenever what Paint shows changed outside Paint.
  std::function<void()> OnChange;

private:
  void NotifyChange();

  std::unique_ptr<TGIFImage> image_;
  TCanvas canvas_;
  bool painting_ = false;
  // Lets calls posted from another thread see that the picture is gone.
  std::shared_ptr<TGifPicture*> self_;
};

} // namespace avuz
