#pragma once

#include <cstdint>
#include <vector>

#include "raster/bitmap.h"
#include "swf/swf_records.h"
#include "swf/swf_tags.h"

namespace avuz {

class TFlashMovie;

// A movie-level object: it knows its movie and writes one or more tags.
class TFlashObject : public TBasedSWFObject {
public:
  explicit TFlashObject(TFlashMovie* owner) : owner_(owner) {}
  int ObjectKind() const override { return 1; }
  TFlashMovie* Owner() const { return owner_; }
  virtual void OwnerChanged() {}
  void SetOwner(TFlashMovie* owner) {
    owner_ = owner;
    OwnerChanged();
  }

private:
  TFlashMovie* owner_;
};

// A character: an object with an id that placements and fills refer to.
class TFlashIDObject : public TFlashObject {
public:
  using TFlashObject::TFlashObject;
  virtual std::uint16_t GetCharacterId() const { return characterId_; }
  virtual void SetCharacterId(std::uint16_t id) { characterId_ = id; }

private:
  std::uint16_t characterId_ = 0;
};

// A character drawn with coordinates in pixels (multiplied by 20) or twips.
class TFlashVisualObject : public TFlashIDObject {
public:
  using TFlashIDObject::TFlashIDObject;
  bool UsePixels = true;
};

// A lossless bitmap definition. Colour-mapped bitmaps (format 3) keep only
// the table entries their pixels use; a direct-colour picture of at most 256
// colours becomes colour-mapped, a richer one is written with 32 bits per
// pixel (format 5).
class TFlashImage final : public TFlashIDObject {
public:
  using TFlashIDObject::TFlashIDObject;
  int MinVersion() const override { return 2; }
  // Takes the bitmap's pixels and compresses them at once (the design
  // compresses on the first write; the bytes are the same and only the
  // compressed data stays in memory).
  void LoadFromHandle(const Bitmap& bitmap);
  void WriteToStream(TBitsEngine& be) override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Bytes of a row in the pixel data: the width rounded up to 4 (format 3).
  int RowWidth() const { return rowWidth_; }
  // 3 colour-mapped, 5 direct colour.
  int BMPFormat() const { return format_; }
  int ColorCount() const { return colorCount_; }
  bool HasAlpha() const { return false; }
  // The zlib-compressed colour table and rows.
  const std::vector<std::uint8_t>& Data() const { return data_; }

private:
  void LoadIndexed(const Bitmap& bitmap);
  void LoadDirect(const Bitmap& bitmap);
  // Format 3 from a table whose entries all are used and padded rows.
  void CompressColorMapped(Palette colors, const std::vector<std::uint8_t>& indices);

  int width_ = 0;
  int height_ = 0;
  int rowWidth_ = 0;
  int format_ = 3;
  int colorCount_ = 0;
  std::vector<std::uint8_t> data_;
};

// The pen of a shape: appends records, splitting edges longer than the
// 17-bit fields of a straight edge hold.
class TFlashEdges {
public:
  explicit TFlashEdges(TSWFShapeRecords& records) : records_(records) {}
  // Moves the pen without drawing (twips): recorded on the first
  // style-change record; nothing when the pen is already there.
  void MoveTo(std::int32_t x, std::int32_t y);
  // A straight edge by this many twips; 0, 0 adds nothing.
  void LineDelta(std::int64_t dx, std::int64_t dy);
  void EndEdges();
  std::int64_t CurrentX() const { return x_; }
  std::int64_t CurrentY() const { return y_; }

  static constexpr std::int64_t kMaxEdgeDelta = 65535;

private:
  TSWFShapeRecords& records_;
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
};

// A rectangle shape filled with a bitmap, written as DefineShape2.
class TFlashShape final : public TFlashVisualObject {
public:
  explicit TFlashShape(TFlashMovie* owner);
  int MinVersion() const override { return HasAlpha ? 3 : 2; }
  // Bounds and outline of the rectangle x1, y1 to x2, y2 (pixels).
  void MakeRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  // mode 2: repeating bitmap fill (0x40); other modes: clipped (0x41).
  void SetImageFill(TFlashImage& image, int mode, double scaleX, double scaleY);
  void WriteToStream(TBitsEngine& be) override;

  bool HasAlpha = false;
  TSWFRect Bounds;
  TSWFDefineShape3& Tag() { return tag_; }
  TFlashEdges& Edges() { return edges_; }

private:
  TSWFStyleChangeRecord& FirstStyle();

  TSWFDefineShape3 tag_;
  TFlashEdges edges_;
};

// One PlaceObject2 tag.
class TFlashPlaceObject final : public TFlashObject {
public:
  TFlashPlaceObject(TFlashMovie* owner, std::uint16_t characterId, std::uint16_t depth);
  int MinVersion() const override { return 3; }
  // Created on first use with the has-alpha flag; switches the placement's
  // colour transform on.
  TSWFColorTransform& ColorTransform();
  void SetMove(bool move) { tag_.PlaceFlagMove = move; }
  TSWFPlaceObject2& Tag() { return tag_; }
  void WriteToStream(TBitsEngine& be) override { tag_.WriteToStream(be); }

private:
  TSWFPlaceObject2 tag_;
};

} // namespace avuz
