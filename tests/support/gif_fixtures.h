#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "gif/gif_image.h"

namespace avuz::test {

// Appends the pieces of a hand-made GIF stream.
class GifBytes {
public:
  GifBytes& Raw(std::initializer_list<int> bytes);
  GifBytes& Raw(const std::vector<std::uint8_t>& bytes);
  GifBytes& Text(const std::string& text);
  GifBytes& Word(int value);
  // "GIF89a", the screen descriptor and, when colours > 0, a global table of
  // that many grey entries (a power of two).
  GifBytes& Header(int width, int height, int colors = 2, const char* version = "89a");
  // A 1×1 image block with code size 2 whose only pixel is `pixel`.
  GifBytes& TinyImage(int pixel = 0);
  GifBytes& Trailer() { return Raw({0x3B}); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
  std::vector<std::uint8_t> bytes_;
};

// Records every diagnostic report of an image.
struct DiagnosticLog {
  std::vector<std::string> messages;
  void Attach(TGIFImage& image);
};

// A frame of the image with the given placement, pixels and, if colors > 0,
// a local table of that many distinct colours.
TGIFSubImage& AddFrame(TGIFImage& image, int left, int top, int width, int height,
                       const std::vector<std::uint8_t>& pixels, int colors = 0);
// Gives the frame a graphic control block.
TGIFGraphicControlExtension& AddControl(TGIFSubImage& frame, int delay, int disposal,
                                        int transparentIndex = -1);

std::vector<std::uint8_t> Save(TGIFImage& image);
// The frame's pixel indices, row after row.
std::vector<std::uint8_t> Pixels(const TGIFSubImage& frame);
std::unique_ptr<TGIFImage> Load(const std::vector<std::uint8_t>& bytes, DiagnosticLog* log = nullptr);

} // namespace avuz::test
