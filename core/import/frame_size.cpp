#include "import/frame_size.h"

#include <algorithm>
#include <utility>

#include "gif/gif_image.h"

namespace avuz {

bool HasSizeDifference(const TGIFImage& animation, const Bitmap& picture) {
  return picture.Width() > animation.Width() + 1 || picture.Height() > animation.Height() + 1;
}

void ResolveSizeDifference(TGIFImage& animation, Bitmap& picture, bool trim) {
  if (animation.Frames().Count() == 0)
    return;
  if (trim) {
    CropBitmap(picture, std::min(animation.Height(), picture.Height()), std::min(animation.Width(), picture.Width()));
    return;
  }
  CropFramesToSize(animation, picture);
  animation.SetWidth(picture.Width());
  animation.SetHeight(picture.Height());
}

void CropBitmap(Bitmap& picture, int height, int width) {
  Bitmap cropped(width, height, PixelFormat::Device);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      cropped.SetPixel(x, y, picture.Pixel(x, y));
  cropped.SetTransparent(picture.Transparent());
  cropped.SetTransparentColor(picture.TransparentColor());
  picture = std::move(cropped);
}

void CropFramesToSize(TGIFImage& animation, const Bitmap& picture) {
  for (int i = 0; i < animation.Frames().Count(); ++i) {
    TGIFSubImage& frame = animation.Frames()[i];
    const int width = std::min(frame.Width(), std::max(picture.Width() - frame.Left(), 0));
    const int height = std::min(frame.Height(), std::max(picture.Height() - frame.Top(), 0));
    if (width == frame.Width() && height == frame.Height())
      continue;
    if (width == 0 || height == 0) {
      // Nothing of it stays on the screen: no pixels, and a place within it
      // so that the screen may shrink.
      frame.SetPlacement(std::min(frame.Left(), picture.Width()), std::min(frame.Top(), picture.Height()), 0, 0);
      continue;
    }
    // Cut the indices themselves: the colours, the table and the control
    // block stay exactly as they were.
    TGIFSubImage cut(&animation);
    cut.AssignContent(frame);
    frame.SetPlacement(frame.Left(), frame.Top(), width, height);
    for (int y = 0; y < height; ++y)
      std::copy_n(std::as_const(cut).RowAt(y), width, frame.RowAt(y));
  }
}

} // namespace avuz
