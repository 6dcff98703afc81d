/*
 * Reads a frame's run of extension blocks and keeps a process-wide registry that maps labels and
 * application identifiers to extension classes. For each block the list loader asks
 * FindExtensionClass for a class. That function reads the label, lets each class's resolveClass
 * look further, and puts the stream back where it was. A recognised block then gets an instance
 * built from its class, which loads itself and is added in file order. A block with no class, or
 * one that resolves only to the base application class, is skipped sub-block by sub-block with a
 * diagnostic. The registry is built once on first use with four built-in labels and two loop
 * identifiers, and a mutex guards it.
 */
#include "gif/gif_extension.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "gif/gif_text_blocks.h"

namespace avuz {

TGIFExtension::TGIFExtension(TGIFSubImage& frame) : TGIFItem(frame.Image()), frame_(frame) {}

// Reads nothing and answers its own class, so FindExtensionClass stops at the first class found
// for the label.
const TGIFExtensionClass* TGIFExtension::ResolveClass(const TGIFExtensionClass& self, Stream&) {
  return &self;
}

// Throws rather than diagnosing. A label mismatch means this instance was created for a different
// block than the one at the stream's position.
void TGIFExtension::ReadIntroducer(Stream& stream) {
  std::uint8_t start[2];
  stream.ReadChecked(start, sizeof start);
  if (start[0] != Introducer)
    throw GIFException("Invalid extension introducer");
  if (start[1] != ExtensionLabel())
    throw GIFException("Internal error: Extension Instance does not match Extension Label");
}

void TGIFExtension::WriteIntroducer(Stream& stream) const {
  const std::uint8_t start[2] = {Introducer, ExtensionLabel()};
  stream.Write(start, sizeof start);
}

namespace {

// Two uppercase hex digits for the skip diagnostic, e.g. 0x3B gives "3B".
std::string HexByte(std::uint8_t value) {
  const char* const digits = "0123456789ABCDEF";
  return {digits[value >> 4], digits[value & 15]};
}

// Size bytes and data up to the 0x00 terminator; false when the stream
// ends first.
bool SkipSubBlocks(Stream& stream) {
  std::uint8_t size;
  while (stream.ReadByte(size)) {
    if (size == 0)
      return true;
    // Checked before Skip so that a size running past the data answers false instead of moving
    // beyond it, e.g. size 200 with 50 bytes left.
    if (size > stream.Remaining())
      return false;
    stream.Skip(size);
  }
  return false;
}

} // namespace

TGIFExtensionList::TGIFExtensionList(TGIFSubImage& frame) : TGIFList(frame.Image()), frame_(frame) {}

// Stops when the next byte is an image separator or trailer. On that exit, and on the break below,
// the Skip(-1) at the end leaves the stream on that byte for the caller to read again. When the
// stream runs out it returns without stepping back.
void TGIFExtensionList::LoadFromStream(Stream& stream, TGIFSubImage& parent) {
  std::uint8_t byte;
  if (!stream.ReadByte(byte))
    return;
  while (byte != TGIFSubImage::ImageSeparator && byte != TGIFTrailer::Trailer) {
    if (byte != TGIFExtension::Introducer) {
      // Tolerated: the byte is taken as the start of an image descriptor.
      Diagnose(1, "Invalid extension introducer");
      break;
    }
    // The stream is just after the 0x21 here, and FindExtensionClass leaves it there.
    const TGIFExtensionClass* extensionClass = FindExtensionClass(stream);
    // Browsers step over blocks they cannot read; so do we, and the block is
    // not written again.
    const bool unreadable = extensionClass == &TGIFApplicationExtension::Class;
    if (!extensionClass || unreadable) {
      // A known label without a class, or a block that does not reach its
      // terminator, is a file cut short: the frames before it are kept.
      std::uint8_t label;
      // The label is consumed before the sub-blocks are skipped. A label the registry knows but
      // which resolved to no class is treated as truncation and throws. The plain application
      // class is skipped even though its label is registered.
      if (!stream.ReadByte(label) || (FindExtension(label) && !unreadable) || !SkipSubBlocks(stream))
        throw GIFException("Premature end of data");
      Diagnose(1, unreadable ? "Unsupported Application Extension block size: block skipped"
                             : "Unknown extension type 0x" + HexByte(label) + " skipped");
      if (!stream.ReadByte(byte))
        return;
      continue;
    }
    // Steps back over the 0x21 so that the extension's own LoadFromStream reads introducer and
    // label through ReadIntroducer.
    stream.Skip(-1);
    // Created for the parent passed in, not for this list's frame_.
    std::unique_ptr<TGIFExtension> extension = extensionClass->create(parent);
    extension->LoadFromStream(stream);
    Add(std::move(extension));
    if (!stream.ReadByte(byte))
      return;
  }
  stream.Skip(-1);
}

void TGIFExtensionList::Diagnose(int severity, const std::string& message) const {
  if (Image())
    Image()->Diagnose(this, severity, message);
}

namespace {

struct ExtensionRegistry {
  std::mutex mutex;
  std::vector<std::pair<std::uint8_t, const TGIFExtensionClass*>> byLabel;
  std::vector<std::pair<TGIFAppIdent, const TGIFExtensionClass*>> byIdent;
};

ExtensionRegistry& Registry() {
  // A function static, so its initialisation runs once and thread-safely under the language rules.
  // The registry is never freed, so lookups stay usable even while other statics are being
  // destroyed.
  static ExtensionRegistry* registry = [] {
    auto* created = new ExtensionRegistry;
    created->byLabel = {{TGIFTextExtension::Label, &TGIFTextExtension::Class},
                        {TGIFGraphicControlExtension::Label, &TGIFGraphicControlExtension::Class},
                        {TGIFCommentExtension::Label, &TGIFCommentExtension::Class},
                        {TGIFApplicationExtension::Label, &TGIFApplicationExtension::Class}};
    created->byIdent = {{kNetscapeLoopIdent, &TGIFAppExtNSLoop::Class},
                        {kAnimExtsLoopIdent, &TGIFAppExtNSLoop::Class}};
    return created;
  }();
  return *registry;
}

} // namespace

void RegisterExtension(std::uint8_t label, const TGIFExtensionClass& extensionClass) {
  ExtensionRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.byLabel.emplace_back(label, &extensionClass);
}

void RegisterAppExtension(const TGIFAppIdent& ident, const TGIFExtensionClass& extensionClass) {
  ExtensionRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.byIdent.emplace_back(ident, &extensionClass);
}

const TGIFExtensionClass* FindExtension(std::uint8_t label) {
  ExtensionRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  // Scans from the back, so a later registration of the same label shadows the built-in entry.
  for (auto it = registry.byLabel.rbegin(); it != registry.byLabel.rend(); ++it)
    if (it->first == label)
      return it->second;
  return nullptr;
}

const TGIFExtensionClass* FindAppExtension(const TGIFAppIdent& ident) {
  ExtensionRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  for (auto it = registry.byIdent.rbegin(); it != registry.byIdent.rend(); ++it)
    if (it->first == ident)
      return it->second;
  return nullptr;
}

const TGIFExtensionClass* FindExtensionClass(Stream& stream) {
  const std::int64_t start = stream.Position();
  std::uint8_t label;
  const TGIFExtensionClass* found = stream.ReadByte(label) ? FindExtension(label) : nullptr;
  // Each step may look further on from where the previous one stopped.
  while (found) {
    // resolveClass may read past the label. A class answering itself ends the chain with that
    // class; an answer of null ends it with no class.
    const TGIFExtensionClass* next = found->resolveClass(*found, stream);
    if (next == found)
      break;
    found = next;
  }
  // Restored on every path, including when no class was found.
  stream.Seek(start);
  return found;
}

} // namespace avuz
