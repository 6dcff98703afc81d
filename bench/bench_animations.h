#pragma once

// What the memory benchmarks share: the process's resident memory and a
// large animation of full-screen frames that differ from frame to frame.
#include <cstdint>
#include <memory>

#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "process_memory.h"

namespace avuz::bench {

// Diagonal stripes of stripe pixels, shifted by one colour per frame, on
// one global table of 256 colours; every frame has the delay given.
inline std::unique_ptr<TGIFImage> StripedAnimation(int width, int height, int frames, int stripe, int delay) {
  auto image = std::make_unique<TGIFImage>();
  image->Header().SetScreenWidth(std::uint16_t(width));
  image->Header().SetScreenHeight(std::uint16_t(height));
  for (int i = 0; i < 256; ++i)
    image->GlobalMap().Append(RGB(std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)));
  for (int f = 0; f < frames; ++f) {
    auto frame = std::make_unique<TGIFSubImage>(image.get());
    frame->SetPlacement(0, 0, width, height);
    frame->AllocateIndices();
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = frame->RowAt(y);
      for (int x = 0; x < width; ++x)
        row[x] = std::uint8_t((x / stripe + y / stripe + f) & 0xFF);
    }
    auto control = std::make_unique<TGIFGraphicControlExtension>(*frame);
    control->SetDelay(std::uint16_t(delay));
    frame->Extensions().Add(std::move(control));
    image->AddFrame(std::move(frame));
  }
  return image;
}

} // namespace avuz::bench
