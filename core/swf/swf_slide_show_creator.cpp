/*
 * Drives a TFlashMovie to build a slide show. CreateMovie comes first, as every other call throws
 * without a movie; AddImage then adds each picture in display order, and MakeStream writes the
 * collected objects into the movie body that SaveToFile stores.
 */
#include "swf/swf_slide_show_creator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace avuz {

void TSWFSlideShowCreator::CreateMovie(int height, int width, int frameRate) {
  movie_.reset();
  // A rate of 0 would leave the milliseconds per frame undefined.
  frameRate_ = std::max(frameRate, 1);
  // Integer milliseconds per frame: 30 frames per second give 33.
  millisecondsPerFrame_ = 1000 / frameRate_;
  movie_ = std::make_unique<TFlashMovie>(0, 0, width, height, frameRate_, true);
  movie_->SetCompressed(true);
  movie_->SetVersion(6);
  placedBefore_ = false;
}

int TSWFSlideShowCreator::FramesFor(int durationMilliseconds) const {
  // At 50 ms per frame, 1000 ms give 20 and 10 ms still give 1.
  const int frames = std::max({durationMilliseconds, millisecondsPerFrame_, 1}) / std::max(millisecondsPerFrame_, 1);
  return frames == 0 ? 1 : frames;
}

void TSWFSlideShowCreator::AddImage(const Bitmap& bitmap, int durationMilliseconds) {
  if (!movie_)
    throw std::runtime_error("CreateMovie must be called before adding image!");
  // Loaded with no owner; the movie takes ownership in the other overload.
  auto loaded = std::make_unique<TFlashImage>(nullptr);
  loaded->LoadFromHandle(bitmap);
  AddImage(std::move(loaded), durationMilliseconds);
}

void TSWFSlideShowCreator::AddImage(std::unique_ptr<TFlashImage> loaded, int durationMilliseconds) {
  if (!movie_)
    throw std::runtime_error("CreateMovie must be called before adding image!");
  TFlashImage& image = movie_->AddImage(std::move(loaded));
  TFlashShape& shape = movie_->AddRectangle(0, 0, image.Width(), image.Height());
  shape.SetImageFill(image, kFillMode, 1.0, 1.0);
  const int steps = FramesFor(durationMilliseconds);
  // Players ignore a placement (without the move flag) at a depth that is
  // taken: the picture before leaves the depth first, so that the new one
  // shows from its first fade step.
  if (placedBefore_)
    movie_->RemoveObject(kDepth);
  placedBefore_ = true;
  // steps + 1 placements of one frame each, the alpha add falling to 0: 4 steps give -128, -96,
  // -64, -32, 0.
  for (int i = steps; i >= 0; --i) {
    TFlashPlaceObject& placement = movie_->PlaceObject(shape, kDepth);
    const double alpha = std::nearbyint(double(i) / double(steps) * 128.0);
    placement.ColorTransform().SetAlphaAdd(std::int16_t(-int(alpha)));
    // Only the first placement puts the character on the freed depth; later ones modify it.
    if (i < steps)
      placement.SetMove(true);
    movie_->ShowFrame(1);
  }
}

void TSWFSlideShowCreator::MakeStream() {
  if (!movie_)
    throw std::runtime_error("CreateMovie must be called before calling MakeStream!");
  movie_->MakeStream();
}

bool TSWFSlideShowCreator::SaveToFile(const std::string& fileName) {
  if (!movie_)
    throw std::runtime_error("CreateMovie must be called before calling SaveToFile!");
  movie_->SaveToFile(fileName);
  return true;
}

} // namespace avuz
