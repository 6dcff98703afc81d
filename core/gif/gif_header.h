#pragma once

#include <cstdint>
#include <string>

#include "gif/gif_color_map.h"
#include "gif/gif_item.h"

namespace avuz {

// Signature, logical screen descriptor and global colour table.
class TGIFHeader final : public TGIFItem {
public:
  explicit TGIFHeader(TGIFImage* image);

  std::uint16_t ScreenWidth() const { return screenWidth_; }
  std::uint16_t ScreenHeight() const { return screenHeight_; }
  void SetScreenWidth(std::uint16_t width) { screenWidth_ = width; }
  void SetScreenHeight(std::uint16_t height) { screenHeight_ = height; }
  std::uint8_t PackedFields() const { return packed_; }
  std::uint8_t BackgroundIndex() const { return backgroundIndex_; }
  void SetBackgroundIndex(int index);
  std::uint8_t AspectRatio() const { return aspectRatio_; }
  void SetAspectRatio(std::uint8_t ratio) { aspectRatio_ = ratio; }
  TColor BackgroundColor() const { return globalMap_.ColorAt(backgroundIndex_); }
  void SetBackgroundColor(TColor color) { SetBackgroundIndex(globalMap_.FindOrAppend(color)); }

  // The six signature and version bytes as last read ("GIF89a"); what is
  // written follows the image's FileVersion instead.
  const std::string& SignatureRead() const { return signatureRead_; }

  TGIFGlobalColorMap& GlobalMap() { return globalMap_; }
  const TGIFGlobalColorMap& GlobalMap() const { return globalMap_; }

  // Recomputes the packed fields from the tables before writing.
  void PackFlags();
  // The table and all seven descriptor bytes.
  void Assign(const TGIFHeader& source);
  // Clears the header and takes the table.
  void Assign(const TGIFColorMap& source);
  // Back to seven zero bytes and an empty table.
  void Clear();

  void SaveToStream(Stream& stream) override;
  void LoadFromStream(Stream& stream) override;

private:
  std::uint16_t screenWidth_ = 0;
  std::uint16_t screenHeight_ = 0;
  std::uint8_t packed_ = 0;
  std::uint8_t backgroundIndex_ = 0;
  std::uint8_t aspectRatio_ = 0;
  std::string signatureRead_;
  TGIFGlobalColorMap globalMap_;

  friend class TGIFImage;
};

} // namespace avuz
