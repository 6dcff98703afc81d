#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/bits_engine.h"

namespace avuz {

// The records inside SWF tags. Lengths and positions are in twips (1/20
// pixel); scales are 16.16 fixed point.

struct TSWFRect {
  std::int32_t Xmin = 0;
  std::int32_t Ymin = 0;
  std::int32_t Xmax = 0;
  std::int32_t Ymax = 0;
};

struct TSWFMatrix {
  bool HasScale = false;
  bool HasRotate = false;
  std::int32_t ScaleX = 0;
  std::int32_t ScaleY = 0;
  std::int32_t RotateSkew0 = 0;
  std::int32_t RotateSkew1 = 0;
  std::int32_t TranslateX = 0;
  std::int32_t TranslateY = 0;
};

class TSWFColorTransform {
public:
  bool HasAdd() const { return hasAdd_; }
  bool HasMult() const { return hasMult_; }
  bool HasAlpha() const { return hasAlpha_; }
  void SetHasAlpha(bool value) { hasAlpha_ = value; }
  std::int16_t AlphaAdd() const { return addA_; }
  // Switches the add terms on.
  void SetAlphaAdd(std::int16_t value);
  void SetAdd(std::int16_t red, std::int16_t green, std::int16_t blue, std::int16_t alpha);
  // Switches the multiply terms on.
  void SetMult(std::int16_t red, std::int16_t green, std::int16_t blue, std::int16_t alpha);

  std::int16_t addR_ = 0, addG_ = 0, addB_ = 0, addA_ = 0;
  std::int16_t multR_ = 256, multG_ = 256, multB_ = 256, multA_ = 256;

private:
  bool hasAdd_ = false;
  bool hasMult_ = false;
  bool hasAlpha_ = false;
};

// RECT: the ranges ordered, a 5-bit width, the four values, byte-aligned.
void WriteRect(TBitsEngine& be, const TSWFRect& rect);
// Bytes RECT takes for this rectangle.
int RectByteCount(const TSWFRect& rect);
void WriteMatrix(TBitsEngine& be, const TSWFMatrix& matrix);
// CXFORMWITHALPHA.
void WriteColorTransform(TBitsEngine& be, const TSWFColorTransform& transform);

class TSWFFillStyle {
public:
  virtual ~TSWFFillStyle() = default;
  std::uint8_t FillStyleType = 0;
  virtual void WriteToStream(TBitsEngine& be) const;
};

// A bitmap fill: 0x40 repeating, 0x41 clipped, 0x42 and 0x43 without smoothing.
class TSWFImageFill final : public TSWFFillStyle {
public:
  std::uint16_t ImageID = 0;
  TSWFMatrix Matrix;
  void WriteToStream(TBitsEngine& be) const override;
};

class TSWFShapeRecord {
public:
  virtual ~TSWFShapeRecord() = default;
  // fillBits and lineBits are the widths of the style indices in force.
  virtual void WriteToStream(TBitsEngine& be, int fillBits, int lineBits) = 0;
  virtual bool IsEnd() const { return false; }
};

class TSWFEndShapeRecord final : public TSWFShapeRecord {
public:
  void WriteToStream(TBitsEngine& be, int fillBits, int lineBits) override;
  bool IsEnd() const override { return true; }
};

class TSWFStraightEdgeRecord : public TSWFShapeRecord {
public:
  TSWFStraightEdgeRecord(std::int32_t x = 0, std::int32_t y = 0) : X(x), Y(y) {}
  std::int32_t X;
  std::int32_t Y;
  void WriteToStream(TBitsEngine& be, int fillBits, int lineBits) override;
};

// Its deltas are the move-to point. New style lists are not written by
// this system, so the new-styles flag stays off.
class TSWFStyleChangeRecord final : public TSWFStraightEdgeRecord {
public:
  bool StateNewStyles = false;
  bool StateLineStyle = false;
  bool StateFillStyle1 = false;
  bool StateFillStyle0 = false;
  bool StateMoveTo = false;
  std::uint16_t LineStyle = 0;
  std::uint16_t Fill0Id = 0;
  std::uint16_t Fill1Id = 0;
  // The widths in force when it was last written.
  int bitsFill = 0;
  int bitsLine = 0;
  void WriteToStream(TBitsEngine& be, int fillBits, int lineBits) override;
};

using TSWFShapeRecords = std::vector<std::unique_ptr<TSWFShapeRecord>>;

// Writes the records without alignment between them; 6 zero bits end the
// list when its last record is not an end record.
void WriteShapeRecords(TBitsEngine& be, TSWFShapeRecords& records, int fillBits, int lineBits);

} // namespace avuz
