#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gif/gif_extension.h"

namespace avuz {

// Lines stored as text sub-blocks: each line cut into pieces of at most 255
// bytes; read back, every sub-block is one line.
void WriteTextSubBlocks(Stream& stream, const std::vector<std::string>& lines);
void ReadTextSubBlocks(Stream& stream, std::vector<std::string>& lines);

class TGIFCommentExtension final : public TGIFExtension {
public:
  static constexpr std::uint8_t Label = 0xFE;
  static const TGIFExtensionClass Class;

  explicit TGIFCommentExtension(TGIFSubImage& frame) : TGIFExtension(frame) {}

  std::uint8_t ExtensionLabel() const override { return Label; }
  std::vector<std::string>& Lines() { return lines_; }
  const std::vector<std::string>& Lines() const { return lines_; }

  void SaveToStream(Stream& stream) override;
  void LoadFromStream(Stream& stream) override;

private:
  std::vector<std::string> lines_;
};

// A plain text block: stored and written, never drawn.
class TGIFTextExtension final : public TGIFExtension {
public:
  static constexpr std::uint8_t Label = 0x01;
  static const TGIFExtensionClass Class;

  explicit TGIFTextExtension(TGIFSubImage& frame) : TGIFExtension(frame) {}

  std::uint8_t ExtensionLabel() const override { return Label; }
  std::vector<std::string>& Lines() { return lines_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  // Block size, grid left, top, width, height (2 each), cell width, cell
  // height, foreground and background colour index.
  std::array<std::uint8_t, 13>& Block() { return block_; }
  const std::array<std::uint8_t, 13>& Block() const { return block_; }

  void SaveToStream(Stream& stream) override;
  void LoadFromStream(Stream& stream) override;

private:
  std::array<std::uint8_t, 13> block_{12};
  std::vector<std::string> lines_;
};

} // namespace avuz
