#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "gif/gif_item.h"

namespace avuz {

class TGIFExtension;

// A class reference for extension blocks: what the reader needs to pick the
// class of a block from its first bytes and to create an instance of it.
struct TGIFExtensionClass {
  const char* name;
  std::unique_ptr<TGIFExtension> (*create)(TGIFSubImage& frame);
  // Looks further into the stream (just after the label) and answers a more
  // specific class, this class itself, or null when none fits.
  const TGIFExtensionClass* (*resolveClass)(const TGIFExtensionClass& self, Stream& stream);
};

// An extension block preceding a frame in the file.
class TGIFExtension : public TGIFItem {
public:
  static constexpr std::uint8_t Introducer = 0x21;

  explicit TGIFExtension(TGIFSubImage& frame);
  ~TGIFExtension() override = default;

  TGIFSubImage& Frame() const { return frame_; }
  virtual std::uint8_t ExtensionLabel() const = 0;
  TGIFFileVersion RequiredVersion() const override { return fv89a; }
  // The base answers its own class without reading.
  static const TGIFExtensionClass* ResolveClass(const TGIFExtensionClass& self, Stream& stream);

protected:
  // Reads and checks the introducer and this class's label.
  void ReadIntroducer(Stream& stream);
  void WriteIntroducer(Stream& stream) const;

private:
  TGIFSubImage& frame_;
};

// A frame's extensions, in file order.
class TGIFExtensionList final : public TGIFList<TGIFExtension> {
public:
  explicit TGIFExtensionList(TGIFSubImage& frame);

  TGIFSubImage& Frame() const { return frame_; }
  void LoadFromStream(Stream& stream, TGIFSubImage& parent);
  void Diagnose(int severity, const std::string& message) const;

private:
  TGIFSubImage& frame_;
};

using TGIFAppIdent = std::array<std::uint8_t, 11>;

// The registries the reader recognises blocks by. Later registrations of the
// same label or identifier win.
void RegisterExtension(std::uint8_t label, const TGIFExtensionClass& extensionClass);
void RegisterAppExtension(const TGIFAppIdent& ident, const TGIFExtensionClass& extensionClass);
const TGIFExtensionClass* FindExtension(std::uint8_t label);
const TGIFExtensionClass* FindAppExtension(const TGIFAppIdent& ident);

// Picks the class of the extension whose label follows at the stream's
// position (just after the 0x21); the stream is left where it was.
const TGIFExtensionClass* FindExtensionClass(Stream& stream);

} // namespace avuz
