#pragma once

#include "gif/gif_image.h"

namespace avuz {

// Stops a document's painters and keeps new ones from starting for as long
// as it lives: frames change under it.
class TPainterHold {
public:
  explicit TPainterHold(TGIFImage& image) : image_(image) { image_.HoldPainters(); }
  ~TPainterHold() { image_.ReleasePainters(); }
  TPainterHold(const TPainterHold&) = delete;
  TPainterHold& operator=(const TPainterHold&) = delete;

private:
  TGIFImage& image_;
};

} // namespace avuz
