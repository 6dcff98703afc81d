/*
 * Test helpers that build GIF bytes by hand and that create or round-trip TGIFImage objects.
 * GifBytes appends raw bytes, text, little-endian words, a header with an optional grey global
 * colour table and a one-pixel image, returning itself so calls chain. AddFrame and AddControl
 * attach new frames and control blocks and return references to them. Save and Load pass images
 * through memory streams, and DiagnosticLog collects the image's diagnostic messages.
 */
#include "support/gif_fixtures.h"

#include <algorithm>
#include <cstring>

#include "common/stream.h"
#include "gif/gif_graphic_control.h"

namespace avuz::test {

GifBytes& GifBytes::Raw(std::initializer_list<int> bytes) {
  for (int byte : bytes)
    bytes_.push_back(std::uint8_t(byte));
  return *this;
}

GifBytes& GifBytes::Raw(const std::vector<std::uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

GifBytes& GifBytes::Text(const std::string& text) {
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  return *this;
}

// Low byte first, so 300 becomes 0x2C 0x01.
GifBytes& GifBytes::Word(int value) { return Raw({value & 0xFF, (value >> 8) & 0xFF}); }

GifBytes& GifBytes::Header(int width, int height, int colors, const char* version) {
  Text("GIF").Text(version).Word(width).Word(height);
  // With zero colours, the packed byte has no table flag and no table follows; the two zeros are
  // the background and aspect bytes.
  if (colors == 0)
    return Raw({0x00, 0, 0});
  int sizeBits = 0;
  // Finds the smallest table of 2 << sizeBits entries that holds the colours; 5 colours give
  // sizeBits 2 and 8 entries.
  while ((2 << sizeBits) < colors)
    ++sizeBits;
  Raw({0x80 | sizeBits, 0, 0});
  for (int i = 0; i < (2 << sizeBits); ++i) {
    // The greys spread evenly from 0 to 255; with 8 entries, entry i is i * 255 / 7.
    const int grey = i * 255 / std::max(1, (2 << sizeBits) - 1);
    Raw({grey, grey, grey});
  }
  return *this;
}

GifBytes& GifBytes::TinyImage(int pixel) {
  // Clear (4), the pixel and end (5) as 3-bit codes, least significant bit first.
  const int codes = 4 | (pixel & 3) << 3 | 5 << 6;
  // A descriptor at (0,0) of size 1x1 with no local table, then a minimum code size of 2, one
  // 2-byte sub-block and the 0 terminator.
  return Raw({0x2C}).Word(0).Word(0).Word(1).Word(1).Raw({0x00, 0x02, 0x02, codes & 0xFF, codes >> 8, 0x00});
}

void DiagnosticLog::Attach(TGIFImage& image) {
  // The callback captures `this`, so the log must outlive any diagnostics the image reports.
  image.OnDiagnostic = [this](const void*, int, const std::string& message) { messages.push_back(message); };
}

TGIFSubImage& AddFrame(TGIFImage& image, int left, int top, int width, int height,
                       const std::vector<std::uint8_t>& pixels, int colors) {
  auto frame = std::make_unique<TGIFSubImage>(&image);
  frame->SetPlacement(left, top, width, height);
  // Copies at most as many indices as the frame holds; extra pixels are dropped, and a short list
  // leaves the remaining indices as they were.
  std::copy_n(pixels.begin(), std::min(pixels.size(), frame->IndicesSize()), frame->Indices());
  for (int i = 0; i < colors; ++i)
    frame->LocalMap().Append(RGB(std::uint8_t(i * 37), std::uint8_t(255 - i), std::uint8_t(i * 11)));
  // The reference is taken before the move hands ownership to the image, which keeps the same
  // object alive.
  TGIFSubImage& added = *frame;
  image.AddFrame(std::move(frame));
  return added;
}

TGIFGraphicControlExtension& AddControl(TGIFSubImage& frame, int delay, int disposal, int transparentIndex) {
  auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
  control->SetDelay(std::uint16_t(delay));
  control->SetDisposal(disposal);
  // A negative index leaves the block without transparency.
  if (transparentIndex >= 0) {
    control->SetTransparentIndex(transparentIndex);
    control->SetTransparent(true);
  }
  TGIFGraphicControlExtension& added = *control;
  frame.Extensions().Add(std::move(control));
  return added;
}

std::vector<std::uint8_t> Save(TGIFImage& image) {
  MemoryStream stream;
  image.SaveToStream(stream);
  return stream.TakeBytes();
}

std::unique_ptr<TGIFImage> Load(const std::vector<std::uint8_t>& bytes, DiagnosticLog* log) {
  auto image = std::make_unique<TGIFImage>();
  // The log is attached before loading so that diagnostics raised while reading are recorded.
  if (log)
    log->Attach(*image);
  ByteViewStream stream(bytes);
  image->LoadFromStream(stream);
  return image;
}

std::vector<std::uint8_t> Pixels(const TGIFSubImage& frame) {
  return {frame.Indices(), frame.Indices() + frame.IndicesSize()};
}

} // namespace avuz::test
