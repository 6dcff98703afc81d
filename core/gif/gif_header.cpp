/*
 * Reads and writes the GIF header: six signature bytes, the seven-byte logical screen descriptor,
 * and the global colour table when its flag is set. When the header belongs to an image, writing
 * takes the canvas size, file version and table depths from that image. PackFlags must run before
 * SaveToStream, because the stored packed byte decides whether the global table is written.
 * Loading accepts a signature displaced by four bytes and records the bytes as read.
 */
#include "gif/gif_header.h"

#include <cctype>
#include <cstring>

#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/gif_image.h"

namespace avuz {

namespace {

constexpr std::uint8_t kGlobalTablePresent = 0x80;
constexpr std::uint8_t kSortFlag = 0x08;

bool StartsWithGIF(const std::uint8_t* bytes) {
  // Case-insensitive, so "gif" passes as well.
  return std::toupper(bytes[0]) == 'G' && std::toupper(bytes[1]) == 'I' && std::toupper(bytes[2]) == 'F';
}

} // namespace

TGIFHeader::TGIFHeader(TGIFImage* image) : TGIFItem(image), globalMap_(*this) {}

void TGIFHeader::SetBackgroundIndex(int index) {
  if (index < 0 || (index >= globalMap_.Count() && globalMap_.Count() > 0)) {
    Diagnose(1, "Invalid color index");
    index = 0;
  }
  backgroundIndex_ = std::uint8_t(index);
}

void TGIFHeader::PackFlags() {
  // Colour resolution is stored as depth minus 1 in bits 4 to 6; a depth of 8 gives 7, i.e. 0x70.
  const int colorResolution = (Image() ? Image()->TableDepth() : globalMap_.Depth()) - 1;
  std::uint8_t packed = std::uint8_t((colorResolution & 7) << 4);
  if (globalMap_.Count() > 0) {
    // The size field also holds depth minus 1: depth 5 writes 4, meaning a 32-entry table. Without
    // a global table, the low bits repeat the colour resolution.
    const int depth = Image() ? Image()->WrittenGlobalDepth() : globalMap_.Depth();
    packed |= kGlobalTablePresent | std::uint8_t((depth - 1) & 7);
    if (globalMap_.Sorted())
      packed |= kSortFlag;
  } else {
    packed |= std::uint8_t(colorResolution & 7);
  }
  packed_ = packed;
}

void TGIFHeader::Assign(const TGIFHeader& source) {
  if (&source == this)
    return;
  globalMap_.Assign(source.globalMap_);
  screenWidth_ = source.screenWidth_;
  screenHeight_ = source.screenHeight_;
  packed_ = source.packed_;
  backgroundIndex_ = source.backgroundIndex_;
  aspectRatio_ = source.aspectRatio_;
}

// Clear runs first, so the screen size and the other descriptor bytes become zero.
void TGIFHeader::Assign(const TGIFColorMap& source) {
  Clear();
  globalMap_.Assign(source);
}

void TGIFHeader::Clear() {
  screenWidth_ = screenHeight_ = 0;
  packed_ = backgroundIndex_ = aspectRatio_ = 0;
  globalMap_.Reset();
}

void TGIFHeader::SaveToStream(Stream& stream) {
  const TGIFFileVersion version = Image() ? Image()->FileVersion() : fvNone;
  if (version == fvNone)
    throw GIFException("Unsupported GIF version");
  // The canvas as shown, so that every reader plays the same picture.
  const int width = Image() ? Image()->Width() : screenWidth_;
  const int height = Image() ? Image()->Height() : screenHeight_;
  std::uint8_t bytes[13] = {'G', 'I', 'F', '8', std::uint8_t(version == fv87a ? '7' : '9'), 'a',
                            std::uint8_t(width), std::uint8_t(width >> 8),
                            std::uint8_t(height), std::uint8_t(height >> 8),
                            packed_, backgroundIndex_, aspectRatio_};
  stream.Write(bytes, sizeof bytes);
  // Tests the packed byte rather than the table count, so the last PackFlags decides whether the
  // table follows.
  if (packed_ & kGlobalTablePresent)
    globalMap_.SaveToStream(stream, Image() ? Image()->WrittenGlobalDepth() : 0);
}

void TGIFHeader::LoadFromStream(Stream& stream) {
  const std::int64_t start = stream.Position();
  std::uint8_t signature[6];
  stream.ReadChecked(signature, sizeof signature);
  // Some files carry a few bytes of another format's header before "GIF".
  if (!StartsWithGIF(signature)) {
    // Only one fallback: the six bytes are read again four bytes further on, and anything else
    // throws.
    stream.Seek(start + 4);
    stream.ReadChecked(signature, sizeof signature);
    if (!StartsWithGIF(signature))
      throw GIFException("Invalid GIF signature");
  }
  signatureRead_.assign(signature, signature + sizeof signature);
  std::uint8_t descriptor[7];
  stream.ReadChecked(descriptor, sizeof descriptor);
  screenWidth_ = std::uint16_t(descriptor[0] | descriptor[1] << 8);
  screenHeight_ = std::uint16_t(descriptor[2] | descriptor[3] << 8);
  packed_ = descriptor[4];
  backgroundIndex_ = descriptor[5];
  aspectRatio_ = descriptor[6];
  if (packed_ & kGlobalTablePresent)
    globalMap_.LoadFromStream(stream, 2 << (packed_ & 7));
  else
    globalMap_.Reset();
}

} // namespace avuz
