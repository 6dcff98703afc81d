#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "swf/bits_engine.h"
#include "swf/swf_records.h"

namespace avuz {

// Tag codes written by this system.
enum TSWFTagCode : std::uint16_t {
  tagEnd = 0,
  tagShowFrame = 1,
  tagDefineShape = 2,
  tagDefineBitsLossless = 20,
  tagDefineShape2 = 22,
  tagPlaceObject2 = 26,
  tagRemoveObject2 = 28,
  tagDefineShape3 = 32,
  tagDefineBitsLossless2 = 36,
  tagDefineVideoStream = 60,
};

// What can stand in a movie's object list.
class TBasedSWFObject {
public:
  virtual ~TBasedSWFObject() = default;
  // 0 for a tag object, 1 for a movie-level object.
  virtual int ObjectKind() const = 0;
  // The lowest file version the object needs.
  virtual int MinVersion() const { return 1; }
  // Appends the object's tag or tags.
  virtual void WriteToStream(TBitsEngine& be) = 0;
};

// One SWF tag. Its body is written into a scratch stream first, so that the
// header can give its length: the short form (code × 64 + length) for bodies
// of up to 62 bytes, the long form (code × 64 + 63, then a 32-bit length)
// for longer ones and always for codes 20, 36 and 60.
class TSWFObject : public TBasedSWFObject {
public:
  explicit TSWFObject(std::uint16_t tagId) : TagID(tagId) {}
  int ObjectKind() const override { return 0; }
  void WriteToStream(TBitsEngine& be) override;
  virtual void WriteTagBody(TBitsEngine& be) { (void)be; }

  std::uint32_t BodySize = 0;
  std::uint16_t TagID;
};

// A lossless bitmap: format 3 (colour-mapped, 8 bits per pixel) or 5
// (32 bits per pixel). The pixel data is zlib-compressed by its owner.
class TSWFDefineBitsLossless final : public TSWFObject {
public:
  TSWFDefineBitsLossless() : TSWFObject(tagDefineBitsLossless) {}
  int MinVersion() const override { return 2; }
  void WriteTagBody(TBitsEngine& be) override;

  std::uint16_t CharacterID = 0;
  std::uint8_t BitmapFormat = 3;
  std::uint16_t BitmapWidth = 0;
  std::uint16_t BitmapHeight = 0;
  // Entries of the colour table (format 3 only); written less one.
  int BitmapColorTableSize = 0;
  std::span<const std::uint8_t> Data;
};

// A shape: its bounds, fill styles, line styles (none are written by this
// system) and records. Written as DefineShape (2) unless its code is set to
// DefineShape2 (22) or DefineShape3 (32).
class TSWFDefineShape : public TSWFObject {
public:
  TSWFDefineShape() : TSWFObject(tagDefineShape) {}
  int MinVersion() const override { return TagID == tagDefineShape ? 1 : TagID == tagDefineShape2 ? 2 : 3; }
  void WriteTagBody(TBitsEngine& be) override;

  std::uint16_t ShapeId = 0;
  TSWFRect ShapeBounds;
  std::vector<std::unique_ptr<TSWFFillStyle>> FillStyles;
  int LineStylesCount = 0;
  TSWFShapeRecords Edges;
};

class TSWFDefineShape3 final : public TSWFDefineShape {
public:
  TSWFDefineShape3() { TagID = tagDefineShape3; }
};

class TSWFPlaceObject2 final : public TSWFObject {
public:
  TSWFPlaceObject2() : TSWFObject(tagPlaceObject2) {}
  int MinVersion() const override { return 3; }
  void WriteTagBody(TBitsEngine& be) override;

  bool PlaceFlagMove = false;
  std::uint16_t Depth = 0;
  std::optional<std::uint16_t> CharacterId;
  std::optional<TSWFMatrix> Matrix;
  // Has-colour-transform.
  std::optional<TSWFColorTransform> ColorTransform;
  // The file version in force where it stands: it would govern the layout
  // of clip actions, which this system never writes.
  int SWFVersion = 0;
};

// Takes the character at the depth off the display list.
class TSWFRemoveObject2 final : public TSWFObject {
public:
  explicit TSWFRemoveObject2(std::uint16_t depth = 0) : TSWFObject(tagRemoveObject2), Depth(depth) {}
  int MinVersion() const override { return 3; }
  void WriteTagBody(TBitsEngine& be) override { be.WriteWord(Depth); }

  std::uint16_t Depth;
};

class TSWFShowFrame final : public TSWFObject {
public:
  TSWFShowFrame() : TSWFObject(tagShowFrame) {}
};

class TSWFEnd final : public TSWFObject {
public:
  TSWFEnd() : TSWFObject(tagEnd) {}
};

} // namespace avuz
