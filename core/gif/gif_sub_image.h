#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/shared_bytes.h"
#include "gif/gif_color_map.h"
#include "gif/gif_extension.h"
#include "gif/gif_item.h"
#include "gif/lzw_encoder.h"
#include "gif/picture_sources.h"
#include "raster/bitmap.h"
#include "raster/canvas.h"

namespace avuz {

class TDecodingAhead;
class TGIFGraphicControlExtension;

// One frame: placement, optional local colour table, one colour index per
// pixel and the extension blocks that precede it in the file.
class TGIFSubImage final : public TGIFItem {
public:
  static constexpr std::uint8_t ImageSeparator = 0x2C;

  explicit TGIFSubImage(TGIFImage* image);
  ~TGIFSubImage() override;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new width or height re-allocates the pixels zeroed; the screen grows
  // to hold the frame.
  void SetPlacement(int left, int top, int width, int height);
  void SetLeft(int left) { SetPlacement(left, top_, width_, height_); }
  void SetTop(int top) { SetPlacement(left_, top, width_, height_); }
  void SetWidth(int width) { SetPlacement(left_, top_, width, height_); }
  void SetHeight(int height) { SetPlacement(left_, top_, width_, height); }

  std::uint8_t PackedFields() const { return packed_; }
  bool Interlaced() const { return packed_ & kInterlacedFlag; }
  void SetInterlaced(bool interlaced);
  bool IsEmpty() const;
  TGIFFileVersion RequiredVersion() const override;

  // Writable pixels: a frame whose pixels a copy shares takes its own first.
  std::uint8_t* Indices() { return indices_.empty() ? nullptr : indices_.MutableData(); }
  const std::uint8_t* Indices() const { return indices_.empty() ? nullptr : indices_.data(); }
  std::size_t IndicesSize() const { return indices_.size(); }
  // The pixels are the very bytes of the other frame (a copy shares them).
  bool SharesIndices(const TGIFSubImage& other) const { return indices_.SharesWith(other.indices_); }
  // The pixels' buffer, to hold on to while the frame may change.
  const SharedBytes& IndexBytes() const { return indices_; }
  // Frees the pixels and allocates width × height zero bytes.
  void AllocateIndices();
  std::uint8_t* RowAt(int y);
  const std::uint8_t* RowAt(int y) const;
  std::uint8_t PixelAt(int x, int y);

  TGIFLocalColorMap& LocalMap() { return localMap_; }
  const TGIFLocalColorMap& LocalMap() const { return localMap_; }
  // The local table when it has entries, else the global one when that
  // has entries, else the (empty) local table.
  TGIFColorMap& EffectiveMap();
  const TGIFColorMap& EffectiveMap() const;

  TGIFExtensionList& Extensions() { return extensions_; }
  const TGIFExtensionList& Extensions() const { return extensions_; }
  TGIFGraphicControlExtension* ControlBlock() const { return controlBlock_; }
  bool HasTransparency() const { return hasTransparency_; }

  // The frame as an 8-bit bitmap whose colours are FramePalette: cached,
  // or rendered now (plainly, or dithered onto the colour cube when the
  // image dithers). Null for an empty frame.
  const Bitmap* RenderBitmap();
  // Frees the rendered bitmap and the mask; the mask is built again by the
  // next rendering.
  void DropBitmap();
  // A rendering is kept from the last RenderBitmap.
  bool HasRenderedBitmap() const { return bitmap_ != nullptr; }
  // The 1-bit mask of the transparent pixels (1 = transparent), or null.
  const Bitmap* TransparencyMask();
  // The colours the frame is rendered with.
  Palette FramePalette();
  void ResetFramePalette();
  // Draws the frame into the part of rect that corresponds to its place on
  // the logical screen.
  void PaintFrame(TCanvas& canvas, const Rect& rect, bool transparent);
  // PaintFrame onto a canvas of this format draws straight from the
  // indices, without a rendering: unscaled onto true colour.
  bool PaintsFromIndices(PixelFormat format, const Rect& rect) const;

  // A copy of another frame with its rendered picture; null clears this one.
  void Assign(const TGIFSubImage* source);
  // A copy of what the other frame stores, without rendered pictures.
  void AssignContent(const TGIFSubImage& source);
  // Placement, flags, pixels, local table and extensions are the same.
  bool SameContent(const TGIFSubImage& other) const;
  // The picture becomes the frame: indexed bitmaps index for index, others
  // reduced with the document's colour settings (source is switched to 24
  // bits per pixel then). A bitmap in transparent mode, an icon's mask and
  // what a metafile leaves unpainted become the transparent colour.
  void Assign(Bitmap& source);
  // The same, keeping an indexed source itself instead of a copy of it.
  void Assign(Bitmap&& source);
  void Assign(const TIcon& source);
  void Assign(const TMetafile& source);
  // Clears extensions, local table and pixels; width and height become 0.
  void Clear();
  // Rebuilds the packed fields from the local table before writing.
  void PackFlags();
  // The table depth the pixels need: the highest index must lie inside the
  // table written (0 for a frame without pixels).
  int WrittenTableDepth() const;

  void SaveToStream(Stream& stream) override;
  // SaveToStream in two halves, so that frames can be encoded on other
  // threads: the pixel data (code size, LZW sub-blocks, terminator) as
  // SaveToStream writes it, nothing for a frame without pixels, and the rest
  // of the frame around pixels encoded so. Packed flags must be current
  // (PackFlags) before EncodePixels; it changes nothing.
  void EncodePixels(Stream& out, LzwEncoding encoding = LzwEncoding::Standard) const;
  void SaveToStream(Stream& stream, std::span<const std::uint8_t> encodedPixels);
  void LoadFromStream(Stream& stream) override;

private:
  // Where PaintFrame puts the frame within rect.
  Rect PlaceOn(const Rect& rect) const;
  // The table the written pixels index and how they are coded.
  struct PixelCoding {
    bool global;
    int localDepth;    // the local table's depth as written
    bool extended;     // the local table grows (with black) for the pixels
    int codeSize;
    int colorLimit;
    bool interlaced;
  };
  PixelCoding WrittenPixelCoding() const;
  // Everything before the pixel data; false when the frame has none.
  bool SaveHeadToStream(Stream& stream);

  friend class TGIFGraphicControlExtension;
  friend class TGIFImage;
  static constexpr std::uint8_t kLocalTablePresent = 0x80;
  static constexpr std::uint8_t kInterlacedFlag = 0x40;
  static constexpr std::uint8_t kSortFlag = 0x20;

  void ReadImageData(Stream& stream);
  // Reads the frame's data and leaves its decoding to the workers.
  void DecodeAhead(Stream& stream, TDecodingAhead& ahead, std::uint8_t fill);
  // Pixels the data did not reach show what is below, as browsers show them.
  void ShowUndecodedTransparent(std::uint64_t reached);
  void AssignPicture(Bitmap& source, bool take);
  // Fills the indices (and for a true-colour picture the local table); an
  // 8-bit picture that may be taken gives its rows up as the indices.
  void ImportPixels(Bitmap& picture, bool take);
  // Pixels where mask is not black (not 0) become a new, transparent colour.
  void AddMask(const Bitmap& mask);
  // Frees the last entry of a full table sorted by use.
  void MergeLeastUsedColor();
  Bitmap RenderPlain(const Palette& palette, bool buildMask, Bitmap& mask);
  Bitmap RenderDithered(const Palette& palette, bool buildMask, Bitmap& mask);

  std::uint16_t left_ = 0;
  std::uint16_t top_ = 0;
  std::uint16_t width_ = 0;
  std::uint16_t height_ = 0;
  std::uint8_t packed_ = 0;
  SharedBytes indices_;
  TGIFLocalColorMap localMap_;
  TGIFExtensionList extensions_;
  bool hasTransparency_ = false;
  TGIFGraphicControlExtension* controlBlock_ = nullptr;
  std::unique_ptr<Bitmap> bitmap_;
  std::unique_ptr<Bitmap> mask_;
  bool maskPending_ = true;
  Palette palette_;
};

// The frames of an image.
class TGIFImageList final : public TGIFList<TGIFSubImage> {
public:
  explicit TGIFImageList(TGIFImage* image) : TGIFList(image) {}

  void LoadFromStream(Stream& stream, TGIFImage& image);
};

} // namespace avuz
