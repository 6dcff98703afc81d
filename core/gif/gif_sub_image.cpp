/*
 * Reads, holds and writes one GIF frame: its placement, packed flags, shared pixel-index buffer,
 * optional local table and the extension blocks read before it. LoadFromStream reads the
 * extensions, the descriptor and the table. ReadImageData then either decodes the LZW data in
 * place or hands it to the decode-ahead workers, and it guards allocation with a pixel allowance
 * shared across the image. Writing runs SaveHeadToStream and then EncodePixels; both derive table
 * and code size from WrittenPixelCoding, so the pixel codes fit the table written. TGIFImageList
 * loops over a file's blocks and keeps earlier frames when the data is cut short.
 */
#include "gif/gif_sub_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/decoding_ahead.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/lzw_decoder.h"
#include "gif/lzw_encoder.h"

namespace avuz {

namespace {

// Rejects any value outside 0..65535 before it reaches a 16-bit field, so -1 or 70000 throws
// instead of wrapping.
std::uint16_t CheckedWord(int value) {
  if (value < 0 || value > 0xFFFF)
    throw std::out_of_range("Frame placement out of range");
  return std::uint16_t(value);
}

// Counts right shifts until the value is gone: 1 gives 0, 5 gives 2 and 4096 gives 12; 0 also
// gives 0.
int FloorLog2(std::uint64_t value) {
  int log = 0;
  while (value >>= 1)
    ++log;
  return log;
}

// The most pixels LZW data of the given size can decode to. Within one table
// period the i-th code costs at least floor(log2(i + 2)) bits (at most 12) and
// yields at most i + 3 pixels (at most 4097, the longest chain plus one).
std::uint64_t MaxPixelsDecodable(std::int64_t bytes) {
  // Negative sizes count as no data. Example: 1 byte is 8 bits. Codes of widths 1, 1, 2, 2, 2 use
  // all 8 bits and yield at most 3+4+5+6+7 = 25 pixels.
  std::uint64_t bits = std::uint64_t(std::max<std::int64_t>(bytes, 0)) * 8;
  std::uint64_t pixels = 0;
  for (std::uint64_t i = 0;; ++i) {
    const int width = std::clamp(FloorLog2(i + 2), 1, 12);
    // From code 4094 on the width stays 12 for the rest of the period, so the remaining bits are
    // counted in one step instead of one loop pass per code.
    if (width == 12)
      return pixels + bits / 12 * 4097;
    if (bits < std::uint64_t(width))
      return pixels;
    bits -= std::uint64_t(width);
    pixels += i + 3;
  }
}

} // namespace

TGIFSubImage::TGIFSubImage(TGIFImage* image)
    : TGIFItem(image), localMap_(*this), extensions_(*this) {}

TGIFSubImage::~TGIFSubImage() { Clear(); }

void TGIFSubImage::SetPlacement(int left, int top, int width, int height) {
  // All four values are checked before any field changes, so a throw leaves the placement as it
  // was.
  const std::uint16_t newLeft = CheckedWord(left), newTop = CheckedWord(top);
  const std::uint16_t newWidth = CheckedWord(width), newHeight = CheckedWord(height);
  const bool resized = newWidth != width_ || newHeight != height_;
  left_ = newLeft;
  top_ = newTop;
  width_ = newWidth;
  height_ = newHeight;
  // Only a change of size drops the rendering and zeroes the pixels; a pure move keeps both.
  if (resized) {
    DropBitmap();
    AllocateIndices();
  }

  TGIFImage* image = Image();
  if (!image)
    return;
  bool exceeded = false;
  TGIFHeader& header = image->Header();
  // The sums use the int arguments, which are at most 131070 and cannot overflow, and the screen
  // size is clamped to 65535. Example: screen width 100, left 50 and width 80 give 130 and a
  // diagnostic.
  if (header.ScreenWidth() < left + width) {
    // A screen of zero size just grows to fit, with no diagnostic.
    if (header.ScreenWidth() > 0) {
      Diagnose(1, "Image width too small for contained frames");
      exceeded = true;
    }
    header.SetScreenWidth(std::uint16_t(std::min(left + width, 0xFFFF)));
  }
  if (header.ScreenHeight() < top + height) {
    if (header.ScreenHeight() > 0) {
      Diagnose(1, "Image height too small for contained frames");
      exceeded = true;
    }
    header.SetScreenHeight(std::uint16_t(std::min(top + height, 0xFFFF)));
  }
  if (exceeded)
    Diagnose(1, "Image exceeds Logical Screen size");
}

void TGIFSubImage::SetInterlaced(bool interlaced) {
  packed_ = std::uint8_t(interlaced ? packed_ | kInterlacedFlag : packed_ & ~kInterlacedFlag);
}

bool TGIFSubImage::IsEmpty() const { return indices_.empty() || width_ == 0 || height_ == 0; }

TGIFFileVersion TGIFSubImage::RequiredVersion() const {
  // A frame without a picture is written as its blocks other than the
  // control block: only those can ask for 89a.
  if (IsEmpty())
    return std::any_of(extensions_.begin(), extensions_.end(),
                       [](const auto& extension) {
                         return !dynamic_cast<const TGIFGraphicControlExtension*>(extension.get());
                       })
               ? fv89a
               : fv87a;
  // A sorted local table or any extension block needs the 89a format.
  return localMap_.Sorted() || extensions_.Count() > 0 ? fv89a : fv87a;
}

void TGIFSubImage::AllocateIndices() { indices_.Assign(std::size_t(width_) * height_, 0); }

// Writable access allocates zeroed pixels on first use. When width or height is 0 the buffer stays
// empty, and the call throws.
std::uint8_t* TGIFSubImage::RowAt(int y) {
  if (indices_.empty())
    AllocateIndices();
  if (y < 0 || y >= height_)
    throw GIFException("Invalid pixel coordinates");
  if (indices_.empty())
    throw GIFException("Image is empty");
  return indices_.MutableData() + std::size_t(y) * width_;
}

const std::uint8_t* TGIFSubImage::RowAt(int y) const {
  if (y < 0 || y >= height_)
    throw GIFException("Invalid pixel coordinates");
  if (indices_.empty())
    throw GIFException("Image is empty");
  return indices_.data() + std::size_t(y) * width_;
}

// X is checked here because RowAt only checks y.
std::uint8_t TGIFSubImage::PixelAt(int x, int y) {
  if (x < 0 || x >= width_)
    throw GIFException("Invalid pixel coordinates");
  if (indices_.empty())
    AllocateIndices();
  // Read through const: pixels a copy shares stay shared.
  return std::as_const(*this).RowAt(y)[x];
}

TGIFColorMap& TGIFSubImage::EffectiveMap() {
  return const_cast<TGIFColorMap&>(std::as_const(*this).EffectiveMap());
}

const TGIFColorMap& TGIFSubImage::EffectiveMap() const {
  if (localMap_.Count() > 0)
    return localMap_;
  if (Image() && Image()->GlobalMap().Count() > 0)
    return Image()->GlobalMap();
  return localMap_;
}

void TGIFSubImage::Assign(const TGIFSubImage* source) {
  // Self-assignment returns early, before Clear would wipe the source.
  if (source == this)
    return;
  Clear();
  if (!source)
    return;
  // A frame without a picture still carries blocks (a comment, a looping
  // block written after the last picture) that a copy must keep.
  AssignContent(*source);
  if (source->IsEmpty())
    return;
  // Only a rendering the source already holds is copied. RenderBitmap then returns that cached
  // bitmap instead of rendering anew.
  if (source->bitmap_)
    bitmap_ = std::make_unique<Bitmap>(*const_cast<TGIFSubImage*>(source)->RenderBitmap());
}

void TGIFSubImage::AssignContent(const TGIFSubImage& source) {
  if (&source == this)
    return;
  Clear();
  left_ = source.left_;
  top_ = source.top_;
  width_ = source.width_;
  height_ = source.height_;
  packed_ = source.packed_;
  hasTransparency_ = source.hasTransparency_;
  // SharedBytes assignment makes the two frames share pixels until one of them writes through
  // MutableData.
  indices_ = source.indices_;
  localMap_.Assign(source.localMap_);
  if (source.extensions_.Count() > 0) {
    // Through the stream, so that the copies link up as read ones do.
    MemoryStream copy;
    source.extensions_.SaveToStream(copy);
    copy.Seek(0);
    extensions_.LoadFromStream(copy, *this);
  }
}

namespace {

// Extension lists count as equal when they serialize to the same bytes.
std::vector<std::uint8_t> ExtensionBytes(const TGIFExtensionList& extensions) {
  MemoryStream bytes;
  extensions.SaveToStream(bytes);
  return bytes.Bytes();
}

// Compares entry count, sort flag and the three bytes of each entry.
bool SameTable(const TGIFColorMap& a, const TGIFColorMap& b) {
  return a.Count() == b.Count() && a.Sorted() == b.Sorted() &&
         std::equal(a.Data(), a.Data() + 3 * a.Count(), b.Data());
}

} // namespace

bool TGIFSubImage::SameContent(const TGIFSubImage& other) const {
  return left_ == other.left_ && top_ == other.top_ && width_ == other.width_ && height_ == other.height_ &&
         packed_ == other.packed_ && hasTransparency_ == other.hasTransparency_ &&
         (indices_.SharesWith(other.indices_) ||
          (indices_.size() == other.indices_.size() &&
           std::equal(indices_.data(), indices_.data() + indices_.size(), other.indices_.data()))) &&
         SameTable(localMap_, other.localMap_) && ExtensionBytes(extensions_) == ExtensionBytes(other.extensions_);
}

// Left, top and the packed flags are kept; only content and size are reset. The control block
// pointer is nulled along with the extensions.
void TGIFSubImage::Clear() {
  extensions_.Clear();
  localMap_.Reset();
  indices_.Clear();
  width_ = height_ = 0;
  hasTransparency_ = false;
  controlBlock_ = nullptr;
  DropBitmap();
}

void TGIFSubImage::PackFlags() {
  if (localMap_.Count() > 0) {
    // The pixels are then written in plain row order.
    packed_ = std::uint8_t(kLocalTablePresent | (localMap_.Sorted() ? kSortFlag : 0) |
                           ((localMap_.Depth() - 1) & 7));
  } else {
    // Without a local table only the interlace bit and bits 0x10 and 0x08 survive; the
    // table-present, sort and size bits are cleared.
    packed_ &= kInterlacedFlag | 0x10 | 0x08;
  }
}

int TGIFSubImage::WrittenTableDepth() const {
  if (IsEmpty())
    return 0;
  // The highest index has the highest bit of all indices together: an OR
  // of eight at a time instead of a search.
  const std::uint8_t* pixel = indices_.data();
  const std::size_t count = indices_.size();
  std::uint64_t bits = 0;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t eight;
    // memcpy loads eight bytes at any alignment.
    std::memcpy(&eight, pixel + i, 8);
    bits |= eight;
  }
  for (; i < count; ++i)
    bits |= pixel[i];
  std::uint8_t any = 0;
  // Folds the eight bytes of the word into one, so byte order does not matter.
  for (int byte = 0; byte < 8; ++byte)
    any |= std::uint8_t(bits >> (8 * byte));
  // The OR of all indices has the same bit width as the largest index: indices 5 and 9 give 13,
  // width 4, just as 9 alone does. All-zero pixels still need depth 1.
  return std::max(1, int(std::bit_width(unsigned(any))));
}

TGIFSubImage::PixelCoding TGIFSubImage::WrittenPixelCoding() const {
  PixelCoding coding{};
  // The global table is used only when there is no local table and the image has a non-empty
  // global one.
  coding.global = localMap_.Count() == 0 && Image() && Image()->GlobalMap().Count() > 0;
  if (coding.global) {
    // Global pixels are coded with the image's table depth, and colorLimit is 2 to that power:
    // depth 8 gives 256.
    coding.codeSize = Image()->TableDepth();
    coding.colorLimit = 1 << coding.codeSize;
    coding.interlaced = Interlaced();
    return coding;
  }
  // Pixels beyond the table, or a frame without any table, show black in
  // browsers: the table written is extended with black to hold them, and
  // its pixels are written in plain row order.
  coding.localDepth = std::max(localMap_.Depth(), WrittenTableDepth());
  coding.extended = coding.localDepth > localMap_.Depth();
  coding.codeSize = coding.localDepth;
  coding.colorLimit = coding.extended ? 1 << coding.localDepth : localMap_.Count();
  coding.interlaced = !coding.extended && Interlaced();
  return coding;
}

bool TGIFSubImage::SaveHeadToStream(Stream& stream) {
  if (IsEmpty()) {
    // A control block governs the next image: written here it would take
    // over the next frame's.
    for (const auto& extension : extensions_)
      if (!dynamic_cast<const TGIFGraphicControlExtension*>(extension.get()))
        extension->SaveToStream(stream);
    return false;
  }
  extensions_.SaveToStream(stream);
  PackFlags();
  const PixelCoding coding = WrittenPixelCoding();
  if (coding.extended) {
    Diagnose(1, "Color table extended with black for pixels beyond it");
    // Masking with 0x47 clears the interlace bit and the three size bits. Depth 4 then sets size
    // bits 3 beside table-present, and the sort bit stays.
    packed_ = std::uint8_t((packed_ & ~0x47) | kLocalTablePresent | (coding.localDepth - 1));
  }
  // Always 0x2C: a stray separator byte the reader tolerated must not
  // make the written file unreadable.
  const std::uint8_t descriptor[10] = {ImageSeparator,
                                       std::uint8_t(left_), std::uint8_t(left_ >> 8),
                                       std::uint8_t(top_), std::uint8_t(top_ >> 8),
                                       std::uint8_t(width_), std::uint8_t(width_ >> 8),
                                       std::uint8_t(height_), std::uint8_t(height_ >> 8),
                                       packed_};
  stream.Write(descriptor, sizeof descriptor);
  // A local table is written padded to localDepth. With no local table, 3 << depth zero bytes form
  // a table of black entries, for example 24 bytes for depth 3.
  if (!coding.global) {
    if (localMap_.Count() > 0)
      localMap_.SaveToStream(stream, coding.localDepth);
    else
      stream.Write(std::vector<std::uint8_t>(std::size_t(3) << coding.localDepth, 0).data(),
                   std::size_t(3) << coding.localDepth);
  }
  // True tells callers that pixel data must follow.
  return true;
}

void TGIFSubImage::EncodePixels(Stream& out, LzwEncoding encoding) const {
  if (IsEmpty())
    return;
  // Recomputes the coding SaveHeadToStream used, so the code size matches the table written. The
  // interlace choice reads the packed flags as they stand now.
  const PixelCoding coding = WrittenPixelCoding();
  EncodeLzwPixels(out, coding.codeSize, coding.colorLimit, indices_.data(), width_, height_, coding.interlaced,
                  encoding);
}

void TGIFSubImage::SaveToStream(Stream& stream) {
  if (SaveHeadToStream(stream))
    EncodePixels(stream);
}

void TGIFSubImage::SaveToStream(Stream& stream, std::span<const std::uint8_t> encodedPixels) {
  // These bytes must come from EncodePixels on this frame in its current state; otherwise they
  // disagree with the head just written.
  if (SaveHeadToStream(stream))
    stream.Write(encodedPixels.data(), encodedPixels.size());
}

void TGIFSubImage::LoadFromStream(Stream& stream) {
  Clear();
  // Reads the extension blocks that precede the descriptor.
  extensions_.LoadFromStream(stream, *this);

  std::uint8_t next;
  if (!stream.ReadByte(next))
    return;
  // Only a peek: the byte is put back for whoever reads next.
  stream.Skip(-1);
  // A trailer or zero byte after the extensions marks a frame made of blocks only, with no
  // picture.
  if (next == TGIFTrailer::Trailer || next == 0x00)
    return;

  std::uint8_t descriptor[10];
  stream.ReadChecked(descriptor, sizeof descriptor);
  // Descriptor fields are little-endian 16-bit words after the separator byte.
  left_ = std::uint16_t(descriptor[1] | descriptor[2] << 8);
  top_ = std::uint16_t(descriptor[3] | descriptor[4] << 8);
  width_ = std::uint16_t(descriptor[5] | descriptor[6] << 8);
  height_ = std::uint16_t(descriptor[7] | descriptor[8] << 8);
  packed_ = descriptor[9];
  // A zero width or height falls back to the logical screen size.
  if (width_ == 0 || height_ == 0) {
    if (Image()) {
      height_ = Image()->Header().ScreenHeight();
      width_ = Image()->Header().ScreenWidth();
    }
    Diagnose(1, "Image exceeds Logical Screen size");
  }
  if (packed_ & kLocalTablePresent)
    localMap_.LoadFromStream(stream, 2 << (packed_ & 7));
  ReadImageData(stream);
}

void TGIFSubImage::ReadImageData(Stream& stream) {
  // Computed in 64 bits, because 65535 × 65535 exceeds 32 bits.
  const std::uint64_t pixels = std::uint64_t(width_) * height_;
  std::uint64_t ownAllowance = TGIFImage::UnprovedPixelAllowance;
  // Through this reference all frames of an image draw on one allowance; without an image the
  // allowance is local to this call.
  std::uint64_t& unprovedLeft = Image() ? Image()->UnprovedPixelsLeft() : ownAllowance;
  // The frame is rejected before allocation when it exceeds the allowance and also exceeds what
  // the remaining bytes could decode to plus the allowance. A short file therefore cannot trigger
  // a huge allocation.
  if (pixels > unprovedLeft && pixels > MaxPixelsDecodable(stream.Remaining()) + unprovedLeft)
    throw GIFException("Premature end of data");

  const bool transparent = hasTransparency_ && controlBlock_;
  // Undecoded pixels start as the transparent index when a control block with transparency is
  // present, else as 0.
  const std::uint8_t fill = transparent ? controlBlock_->TransparentIndex() : 0;
  if (TDecodingAhead* ahead = Image() ? Image()->DecodingAhead() : nullptr) {
    DecodeAhead(stream, *ahead, fill);
    return;
  }
  indices_.Assign(pixels, fill);
  const auto diagnose = [this](const std::string& message) { Diagnose(1, message); };
  std::uint64_t reached = 0;
  try {
    reached = DecodeLzwPixels(stream, indices_.MutableData(), width_, height_, Interlaced(), diagnose, reached);
  } catch (const GIFException& error) {
    // Browsers keep what was decoded before the damage and the frames before
    // it; the rest of the file is not read.
    Diagnose(1, error.what());
    Diagnose(1, "Damaged image data: the rest of the file is ignored");
    // Seeking to the end makes the next ReadByte fail, so loading stops after this frame.
    stream.Seek(stream.Size());
  }
  // Undecoded pixels are charged to the allowance, clamped at zero. Example: 1000 pixels with 600
  // reached take 400 from it.
  unprovedLeft -= std::min(unprovedLeft, pixels - std::min(pixels, reached));
  if (reached < pixels)
    ShowUndecodedTransparent(reached);
}

void TGIFSubImage::DecodeAhead(Stream& stream, TDecodingAhead& ahead, std::uint8_t fill) {
  ahead.StopIfAbandoned();
  std::vector<std::uint8_t> data;
  // When the raw blocks cannot be read, the decode-ahead is abandoned and the frame keeps no
  // pixels.
  if (!ReadImageDataBlocks(stream, data)) {
    ahead.Abandon();
    return;
  }
  // The frame stays without pixels until the reading has ended: nothing
  // reads them while a worker writes them.
  auto pixels = std::make_shared<std::vector<std::uint8_t>>();
  const std::size_t bytes = data.size();
  ahead.Add(
      bytes,
      [pixels, data = std::move(data), fill, width = width_, height = height_, interlaced = Interlaced()] {
        const std::uint64_t count = std::uint64_t(width) * height;
        pixels->assign(count, fill);
        ByteViewStream in(data);
        bool tolerated = false;
        const std::uint64_t reached = DecodeLzwPixels(in, pixels->data(), width, height, interlaced,
                                                      [&](const std::string&) { tolerated = true; });
        // Data that ends early or goes on past the frame leaves the plain read
        // elsewhere in the file.
        return !tolerated && reached == count && in.Position() == in.Size();
      },
      [this, pixels] { indices_.Assign(std::move(*pixels)); });
}

void TGIFSubImage::ShowUndecodedTransparent(std::uint64_t reached) {
  if (hasTransparency_ && controlBlock_)
    return; // the fill already was the transparent index
  std::uint8_t* pixels = indices_.MutableData();
  // Pixels decoded in each row: the data fills rows in its own order.
  auto decodedInRow = [&](int y) {
    // DecodedRowPosition says when row y is filled in decoding order; times width, that is the
    // pixel count decoded before the row. Example: width 10, position 2 and reached 25 give start
    // 20, so 5 pixels of the row are decoded.
    const std::uint64_t start = std::uint64_t(DecodedRowPosition(std::uint32_t(y), height_, Interlaced())) * width_;
    return int(std::min<std::uint64_t>(width_, reached - std::min(reached, start)));
  };
  // Only decoded pixels count as used; the rest hold the fill value.
  std::array<bool, 256> used{};
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* row = pixels + std::size_t(y) * width_;
    for (int x = 0, n = decodedInRow(y); x < n; ++x)
      used[row[x]] = true;
  }
  // The lowest index that no decoded pixel uses becomes the transparent one.
  const auto unused = std::find(used.begin(), used.end(), false);
  if (unused == used.end()) {
    Diagnose(1, "Image data incomplete: every index is in use, the rest of the frame shows index 0");
    return;
  }
  const auto index = std::uint8_t(unused - used.begin());
  for (int y = 0; y < height_; ++y) {
    const int n = decodedInRow(y);
    // Fills each row from its last decoded pixel to its end; a row the data never reached is
    // filled whole.
    std::memset(pixels + std::size_t(y) * width_ + n, index, std::size_t(width_ - n));
  }
  TGIFGraphicControlExtension* control = controlBlock_;
  // Without a control block, one is created and added to the extensions.
  if (!control) {
    auto created = std::make_unique<TGIFGraphicControlExtension>(*this);
    control = created.get();
    extensions_.Add(std::move(created));
  }
  control->MarkTransparent(index);
  Diagnose(1, "Image data incomplete: the rest of the frame is transparent");
}

void TGIFImageList::LoadFromStream(Stream& stream, TGIFImage& image) {
  // At least 1, so the progress percentage never divides by zero.
  const std::int64_t size = std::max<std::int64_t>(stream.Size(), 1);
  for (;;) {
    std::uint8_t byte = 0;
    bool more;
    // Zero bytes between blocks are skipped.
    while ((more = stream.ReadByte(byte)) && byte == 0x00) {
    }
    if (!more)
      return;
    stream.Skip(-1);
    if (byte == TGIFTrailer::Trailer)
      return;
    // Any byte other than an extension introducer or image separator ends the frame list with a
    // diagnostic.
    if (byte != TGIFExtension::Introducer && byte != TGIFSubImage::ImageSeparator) {
      image.Diagnose(this, 1, "Unknown GIF block type");
      stream.Skip(-1);
      return;
    }
    auto frame = std::make_unique<TGIFSubImage>(&image);
    try {
      frame->LoadFromStream(stream);
    } catch (const GIFException& error) {
      // A file cut short: browsers show the frames before the cut.
      const bool picturesBefore = std::any_of(begin(), end(), [](const auto& kept) { return !kept->IsEmpty(); });
      // Other errors, and a cut before any frame with a picture, propagate to the caller.
      if (std::string_view(error.what()) != "Premature end of data" || !picturesBefore)
        throw;
      image.Diagnose(this, 1, "Premature end of data: the frames before it are kept");
      // Seeks to the end so that nothing further is read.
      stream.Seek(stream.Size());
      return;
    }
    Add(std::move(frame));
    image.Progress(TProgressStage::psRunning,
                   int(std::min<std::int64_t>(stream.Position(), size) * 100 / size), "Loading...");
  }
}

} // namespace avuz
