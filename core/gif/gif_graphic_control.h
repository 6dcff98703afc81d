#pragma once

#include <array>
#include <cstdint>

#include "common/color_value.h"
#include "gif/gif_extension.h"

namespace avuz {

// Delay, disposal and transparency of the frame that follows.
class TGIFGraphicControlExtension final : public TGIFExtension {
public:
  static constexpr std::uint8_t Label = 0xF9;
  static const TGIFExtensionClass Class;

  // Becomes the frame's ControlBlock when the frame has none yet; the
  // creator adds it to the frame's extensions.
  explicit TGIFGraphicControlExtension(TGIFSubImage& frame);
  ~TGIFGraphicControlExtension() override;

  std::uint8_t ExtensionLabel() const override { return Label; }

  bool Transparent() const { return block_[1] & kTransparentFlag; }
  void SetTransparent(bool transparent);
  std::uint8_t TransparentIndex() const { return block_[4]; }
  // Checked against the frame's effective table; out of range stores 0.
  void SetTransparentIndex(int index);
  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);
  // Sets the flag and the index unchecked: a reader's repair may pick an
  // index beyond the table (the table written grows to hold it).
  void MarkTransparent(std::uint8_t index);
  std::uint16_t Delay() const { return std::uint16_t(block_[2] | block_[3] << 8); }
  void SetDelay(std::uint16_t delay);
  std::uint8_t Disposal() const { return (block_[1] >> 2) & 7; }
  void SetDisposal(int disposal);
  bool UserInput() const { return block_[1] & kUserInputFlag; }
  // Block size, packed fields, delay (2), transparent index, terminator.
  const std::array<std::uint8_t, 6>& Block() const { return block_; }

  void SaveToStream(Stream& stream) override;
  void LoadFromStream(Stream& stream) override;

private:
  static constexpr std::uint8_t kTransparentFlag = 0x01;
  static constexpr std::uint8_t kUserInputFlag = 0x02;

  std::array<std::uint8_t, 6> block_{4, 0, 0, 0, 0, 0};
};

} // namespace avuz
