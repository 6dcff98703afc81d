/*
 * Implements the graphic control extension as a six-byte block edited in place: packed flags in
 * byte 1, a little-endian delay in bytes 2 and 3, and the transparent index in byte 4. Each
 * instance links itself to its frame. Construction claims the frame's controlBlock_ only when it
 * is empty, loading always claims it, and destruction releases it and clears the frame's
 * transparency if the block was transparent. The transparency setters keep the frame's
 * hasTransparency_ in step with the flag bit.
 */
#include "gif/gif_graphic_control.h"

#include "common/stream.h"
#include "gif/gif_sub_image.h"

namespace avuz {

const TGIFExtensionClass TGIFGraphicControlExtension::Class = {
    "TGIFGraphicControlExtension",
    [](TGIFSubImage& frame) -> std::unique_ptr<TGIFExtension> {
      return std::make_unique<TGIFGraphicControlExtension>(frame);
    },
    &TGIFExtension::ResolveClass};

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage& frame) : TGIFExtension(frame) {
  if (!frame.controlBlock_)
    frame.controlBlock_ = this;
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
  TGIFSubImage& frame = Frame();
  if (frame.controlBlock_ == this) {
    if (Transparent())
      frame.hasTransparency_ = false;
    frame.controlBlock_ = nullptr;
  }
}

void TGIFGraphicControlExtension::SetTransparent(bool transparent) {
  // Only bit 0 changes; the disposal and user-input bits are kept.
  block_[1] = std::uint8_t(transparent ? block_[1] | kTransparentFlag : block_[1] & ~kTransparentFlag);
  Frame().hasTransparency_ = transparent;
}

void TGIFGraphicControlExtension::SetTransparentIndex(int index) {
  const TGIFColorMap& map = Frame().EffectiveMap();
  // An empty effective table accepts any index from 0 to 255. With 16 colours, index 16 is refused
  // and 0 is stored.
  if (index < 0 || index > 255 || (index >= map.Count() && map.Count() > 0)) {
    Diagnose(1, "Invalid color index");
    index = 0;
  }
  block_[4] = std::uint8_t(index);
}

TColor TGIFGraphicControlExtension::TransparentColor() const {
  return Frame().EffectiveMap().ColorAt(TransparentIndex());
}

void TGIFGraphicControlExtension::SetTransparentColor(TColor color) {
  block_[4] = std::uint8_t(Frame().EffectiveMap().FindOrAppend(color));
}

void TGIFGraphicControlExtension::MarkTransparent(std::uint8_t index) {
  block_[4] = index;
  SetTransparent(true);
}

void TGIFGraphicControlExtension::SetDelay(std::uint16_t delay) {
  // Little-endian: 300 gives byte 2 = 0x2C and byte 3 = 0x01.
  block_[2] = std::uint8_t(delay);
  block_[3] = std::uint8_t(delay >> 8);
}

void TGIFGraphicControlExtension::SetDisposal(int disposal) {
  // Mask 0x1C covers bits 2 to 4, and the disposal is taken modulo 8, so 9 stores 1.
  block_[1] = std::uint8_t((block_[1] & ~0x1C) | ((disposal & 7) << 2));
}

void TGIFGraphicControlExtension::SaveToStream(Stream& stream) {
  WriteIntroducer(stream);
  stream.Write(block_.data(), block_.size());
}

void TGIFGraphicControlExtension::LoadFromStream(Stream& stream) {
  ReadIntroducer(stream);
  // Browsers take delay, disposal and transparency from the last control
  // block before an image, so the last one read governs the frame.
  TGIFSubImage& frame = Frame();
  frame.controlBlock_ = this;
  frame.hasTransparency_ = false;
  // On a short read the frame still keeps this block as its control block, but with transparency
  // off, and only a diagnostic is raised.
  if (stream.Read(block_.data(), block_.size()) < block_.size()) {
    Diagnose(1, "Premature end of data");
    return;
  }
  frame.hasTransparency_ = Transparent();
}

} // namespace avuz
