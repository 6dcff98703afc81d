/*
 * Reads and writes GIF application extensions. ResolveClass peeks at the block size and identifier
 * to pick the class that loads a block. A known 11-byte identifier gets its registered class,
 * other 11- or 10-byte headers get TGIFUnknownAppExtension, and any other size gets the base
 * Class, whose factory builds a reader that always throws. LoadFromStream reads the header again
 * and hands the data sub-blocks to the subclass, while SaveToStream always writes an 11-byte
 * header. The unknown kind keeps its sub-blocks raw; the looping kind reads sub-block 1 as a
 * 16-bit repeat count and 2 as a 32-bit preload size.
 */
#include "gif/gif_app_extensions.h"

#include "common/gif_exception.h"
#include "common/stream.h"

namespace avuz {

// Eight identifier bytes followed by three authentication bytes fill the 11-byte header.
const TGIFAppIdent kNetscapeLoopIdent = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
const TGIFAppIdent kAnimExtsLoopIdent = {'A', 'N', 'I', 'M', 'E', 'X', 'T', 'S', '1', '.', '0'};

namespace {

constexpr std::uint8_t kAppBlockSize = 11;

// What an application block resolves to when its size fits no known layout:
// it has no data reader, so reading it fails and stops the load.
class UnreadableAppExtension final : public TGIFApplicationExtension {
public:
  using TGIFApplicationExtension::TGIFApplicationExtension;

protected:
  void WriteAppData(Stream&) const override {
    throw GIFException("Unsupported Application Extension block size");
  }
  void ReadAppData(Stream&) override {
    throw GIFException("Unsupported Application Extension block size");
  }
};

} // namespace

// The base class's factory yields the unreadable kind, so a block that resolves to Class itself
// fails when loaded.
const TGIFExtensionClass TGIFApplicationExtension::Class = {
    "TGIFApplicationExtension",
    [](TGIFSubImage& frame) -> std::unique_ptr<TGIFExtension> {
      return std::make_unique<UnreadableAppExtension>(frame);
    },
    &TGIFApplicationExtension::ResolveClass};

const TGIFExtensionClass* TGIFApplicationExtension::ResolveClass(const TGIFExtensionClass& self,
                                                                  Stream& stream) {
  // start is where the size byte lies. The paths that answer self seek back to it.
  const std::int64_t start = stream.Position();
  std::uint8_t size;
  if (!stream.ReadByte(size))
    return nullptr;
  // Only the block's identifier names its class: what follows is data, even
  // where a data sub-block spells a known identifier.
  if (&self != &Class)
    return &self;
  if (size == kAppBlockSize) {
    TGIFAppIdent ident;
    if (stream.Read(ident.data(), ident.size()) == ident.size()) {
      const TGIFExtensionClass* registered = FindAppExtension(ident);
      // An 11-byte identifier that is not registered is kept as raw data rather than rejected.
      return registered ? registered : &TGIFUnknownAppExtension::Class;
    }
    // A short identifier read rewinds and answers the base class, whose reader throws.
    stream.Seek(start);
    return &self;
  }
  // A 10-byte header is accepted as unknown data, and a short read of it answers null. This path
  // does not seek back.
  if (size == kAppBlockSize - 1) {
    std::uint8_t ident[kAppBlockSize - 1];
    return stream.Read(ident, sizeof ident) == sizeof ident ? &TGIFUnknownAppExtension::Class : nullptr;
  }
  stream.Seek(start);
  return &self;
}

void TGIFApplicationExtension::SaveToStream(Stream& stream) {
  WriteIntroducer(stream);
  stream.WriteByte(kAppBlockSize);
  stream.Write(appIdent_.data(), appIdent_.size());
  WriteAppData(stream);
}

void TGIFApplicationExtension::LoadFromStream(Stream& stream) {
  ReadIntroducer(stream);
  std::uint8_t size;
  stream.ReadChecked(&size, 1);
  // Sizes below 10 are rejected. From 10 up, the full 11-byte identifier is read.
  if (size < kAppBlockSize - 1)
    throw GIFException("Unsupported Application Extension block size");
  stream.ReadChecked(appIdent_.data(), appIdent_.size());
  // A 10-byte block gives its first data byte back; a longer one is skipped.
  stream.Skip(int(size) - kAppBlockSize);
  ReadAppData(stream);
}

const TGIFExtensionClass TGIFUnknownAppExtension::Class = {
    "TGIFUnknownAppExtension",
    [](TGIFSubImage& frame) -> std::unique_ptr<TGIFExtension> {
      return std::make_unique<TGIFUnknownAppExtension>(frame);
    },
    &TGIFApplicationExtension::ResolveClass};

void TGIFUnknownAppExtension::WriteAppData(Stream& stream) const {
  // Sub-blocks go out in the order they were read, each as its length byte and bytes, followed by
  // the zero terminator.
  for (const TGIFBlock& block : blocks_) {
    stream.WriteByte(std::uint8_t(block.data.size()));
    stream.Write(block.data.data(), block.data.size());
  }
  stream.WriteByte(0);
}

void TGIFUnknownAppExtension::ReadAppData(Stream& stream) {
  blocks_.clear();
  std::uint8_t size;
  // Reading stops at the zero terminator or at the end of the stream, so blocks_ then holds the
  // sub-blocks in file order.
  while (stream.ReadByte(size) && size != 0) {
    TGIFBlock block;
    block.data.resize(size);
    stream.ReadChecked(block.data.data(), size);
    blocks_.push_back(std::move(block));
  }
}

const TGIFExtensionClass TGIFAppExtNSLoop::Class = {
    "TGIFAppExtNSLoop",
    [](TGIFSubImage& frame) -> std::unique_ptr<TGIFExtension> {
      return std::make_unique<TGIFAppExtNSLoop>(frame);
    },
    &TGIFApplicationExtension::ResolveClass};

namespace {
constexpr std::uint8_t kLoopSubBlockId = 1;
constexpr std::uint8_t kPreloadSubBlockId = 2;
} // namespace

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage& frame) : TGIFApplicationExtension(frame) {
  AppIdent() = kNetscapeLoopIdent;
}

void TGIFAppExtNSLoop::WriteAppData(Stream& stream) const {
  // Sub-block 1 is its size 3, the id, then the count low byte first: 1000 writes 0xE8, 0x03.
  const std::uint8_t loop[4] = {3, kLoopSubBlockId, std::uint8_t(repeatCount_), std::uint8_t(repeatCount_ >> 8)};
  stream.Write(loop, sizeof loop);
  if (preloadSize_ != 0) {
    const std::uint8_t preload[6] = {5, kPreloadSubBlockId, std::uint8_t(preloadSize_),
                                     std::uint8_t(preloadSize_ >> 8), std::uint8_t(preloadSize_ >> 16),
                                     std::uint8_t(preloadSize_ >> 24)};
    stream.Write(preload, sizeof preload);
  }
  stream.WriteByte(0);
}

void TGIFAppExtNSLoop::ReadAppData(Stream& stream) {
  std::uint8_t size;
  while (stream.ReadByte(size) && size != 0) {
    std::uint8_t id = 0;
    // A missing id byte leaves id at 0, which falls through to the skipping branch.
    stream.ReadByte(id);
    // Only the low three bits of the id pick the sub-block: 0x09 reads as a loop block.
    if ((id & 7) == kLoopSubBlockId) {
      if (size < 3)
        throw GIFException("Invalid GIF data");
      std::uint8_t value[2];
      stream.ReadChecked(value, sizeof value);
      repeatCount_ = std::uint16_t(value[0] | value[1] << 8);
      // Bytes past the count in a longer sub-block are skipped so the next size byte lines up.
      stream.Skip(size - 3);
    } else if ((id & 7) == kPreloadSubBlockId) {
      if (size < 5)
        throw GIFException("Invalid GIF data");
      std::uint8_t value[4];
      stream.ReadChecked(value, sizeof value);
      preloadSize_ = std::uint32_t(value[0]) | std::uint32_t(value[1]) << 8 | std::uint32_t(value[2]) << 16 |
                     std::uint32_t(value[3]) << 24;
      stream.Skip(size - 5);
    } else {
      // Unknown sub-blocks are skipped. Their id byte was already read, hence size - 1.
      stream.Skip(size - 1);
    }
  }
}

} // namespace avuz
