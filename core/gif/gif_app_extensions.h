#pragma once

#include <cstdint>
#include <vector>

#include "gif/gif_extension.h"

namespace avuz {

// An application block: an 8-byte identifier and a 3-byte authentication
// code, then data sub-blocks that the subclass reads and writes.
class TGIFApplicationExtension : public TGIFExtension {
public:
  static constexpr std::uint8_t Label = 0xFF;
  static const TGIFExtensionClass Class;

  explicit TGIFApplicationExtension(TGIFSubImage& frame) : TGIFExtension(frame) {}

  std::uint8_t ExtensionLabel() const override { return Label; }
  TGIFAppIdent& AppIdent() { return appIdent_; }
  const TGIFAppIdent& AppIdent() const { return appIdent_; }

  void SaveToStream(Stream& stream) override;
  void LoadFromStream(Stream& stream) override;
  static const TGIFExtensionClass* ResolveClass(const TGIFExtensionClass& self, Stream& stream);

protected:
  virtual void WriteAppData(Stream& stream) const = 0;
  virtual void ReadAppData(Stream& stream) = 0;

private:
  TGIFAppIdent appIdent_{};
};

// One raw data sub-block: 1 to 255 bytes.
struct TGIFBlock {
  std::vector<std::uint8_t> data;
};

// An application block this system does not know, kept as raw sub-blocks and
// written back unchanged.
class TGIFUnknownAppExtension final : public TGIFApplicationExtension {
public:
  static const TGIFExtensionClass Class;

  explicit TGIFUnknownAppExtension(TGIFSubImage& frame) : TGIFApplicationExtension(frame) {}

  std::vector<TGIFBlock>& Blocks() { return blocks_; }
  const std::vector<TGIFBlock>& Blocks() const { return blocks_; }

protected:
  void WriteAppData(Stream& stream) const override;
  void ReadAppData(Stream& stream) override;

private:
  std::vector<TGIFBlock> blocks_;
};

// The looping block ("NETSCAPE2.0", also read as "ANIMEXTS1.0").
class TGIFAppExtNSLoop final : public TGIFApplicationExtension {
public:
  static const TGIFExtensionClass Class;

  explicit TGIFAppExtNSLoop(TGIFSubImage& frame);

  // 0 repeats forever.
  std::uint16_t RepeatCount() const { return repeatCount_; }
  void SetRepeatCount(std::uint16_t count) { repeatCount_ = count; }
  // Written only when not 0.
  std::uint32_t PreloadSize() const { return preloadSize_; }
  void SetPreloadSize(std::uint32_t size) { preloadSize_ = size; }

protected:
  void WriteAppData(Stream& stream) const override;
  void ReadAppData(Stream& stream) override;

private:
  std::uint16_t repeatCount_ = 0;
  std::uint32_t preloadSize_ = 0;
};

extern const TGIFAppIdent kNetscapeLoopIdent;
extern const TGIFAppIdent kAnimExtsLoopIdent;

} // namespace avuz
