/*
 * Encodes SWF records as bit fields through TBitsEngine. Each variable-width group writes its bit
 * count and then values of that width. WriteRect, WriteMatrix and WriteColorTransform end by
 * flushing to a byte boundary, while WriteShapeRecords writes shape records back to back and makes
 * sure exactly one end record closes the list.
 */
#include "swf/swf_records.h"

#include <algorithm>

namespace avuz {

// Only the alpha add term changes; the red, green and blue adds keep their values, 0 unless set.
void TSWFColorTransform::SetAlphaAdd(std::int16_t value) {
  addA_ = value;
  hasAdd_ = true;
}

void TSWFColorTransform::SetAdd(std::int16_t red, std::int16_t green, std::int16_t blue, std::int16_t alpha) {
  addR_ = red;
  addG_ = green;
  addB_ = blue;
  addA_ = alpha;
  hasAdd_ = true;
}

void TSWFColorTransform::SetMult(std::int16_t red, std::int16_t green, std::int16_t blue, std::int16_t alpha) {
  multR_ = red;
  multG_ = green;
  multB_ = blue;
  multA_ = alpha;
  hasMult_ = true;
}

namespace {

TSWFRect Ordered(const TSWFRect& rect) {
  return {std::min(rect.Xmin, rect.Xmax), std::min(rect.Ymin, rect.Ymax), std::max(rect.Xmin, rect.Xmax),
          std::max(rect.Ymin, rect.Ymax)};
}

int RectBits(const TSWFRect& rect) { return GetSignedBitsCount({rect.Xmin, rect.Xmax, rect.Ymin, rect.Ymax}); }

} // namespace

void WriteRect(TBitsEngine& be, const TSWFRect& rect) {
  const TSWFRect r = Ordered(rect);
  const int n = RectBits(r);
  be.WriteBits(n, 5);
  be.WriteBits(r.Xmin, n);
  be.WriteBits(r.Xmax, n);
  be.WriteBits(r.Ymin, n);
  be.WriteBits(r.Ymax, n);
  be.FlushBits();
}

// Matches WriteRect because both order the rectangle before counting: a 15-bit width gives 5 + 60
// = 65 bits, rounded up to 9 bytes.
int RectByteCount(const TSWFRect& rect) { return (5 + 4 * RectBits(Ordered(rect)) + 7) / 8; }

void WriteMatrix(TBitsEngine& be, const TSWFMatrix& matrix) {
  be.WriteBit(matrix.HasScale);
  if (matrix.HasScale) {
    const int n = GetSignedBitsCount({matrix.ScaleX, matrix.ScaleY});
    be.WriteBits(n, 5);
    be.WriteBits(matrix.ScaleX, n);
    be.WriteBits(matrix.ScaleY, n);
  }
  be.WriteBit(matrix.HasRotate);
  if (matrix.HasRotate) {
    const int n = GetSignedBitsCount({matrix.RotateSkew0, matrix.RotateSkew1});
    be.WriteBits(n, 5);
    be.WriteBits(matrix.RotateSkew0, n);
    be.WriteBits(matrix.RotateSkew1, n);
  }
  // The translation is always present; with a width of 0 no values follow.
  const int n = GetSignedBitsCount({matrix.TranslateX, matrix.TranslateY});
  be.WriteBits(n, 5);
  if (n > 0) {
    be.WriteBits(matrix.TranslateX, n);
    be.WriteBits(matrix.TranslateY, n);
  }
  be.FlushBits();
}

void WriteColorTransform(TBitsEngine& be, const TSWFColorTransform& t) {
  be.WriteBit(t.HasAdd());
  be.WriteBit(t.HasMult());
  if (t.HasAdd() || t.HasMult()) {
    // Multiply and add terms share one width, the larger of the two, stored in 4 bits.
    int n = 0;
    if (t.HasMult())
      n = t.HasAlpha() ? GetSignedBitsCount({t.multR_, t.multG_, t.multB_, t.multA_})
                       : GetSignedBitsCount({t.multR_, t.multG_, t.multB_});
    if (t.HasAdd())
      n = std::max(n, t.HasAlpha() ? GetSignedBitsCount({t.addR_, t.addG_, t.addB_, t.addA_})
                                   : GetSignedBitsCount({t.addR_, t.addG_, t.addB_}));
    be.WriteBits(n, 4);
    if (t.HasMult()) {
      be.WriteBits(t.multR_, n);
      be.WriteBits(t.multG_, n);
      be.WriteBits(t.multB_, n);
      if (t.HasAlpha())
        be.WriteBits(t.multA_, n);
    }
    if (t.HasAdd()) {
      be.WriteBits(t.addR_, n);
      be.WriteBits(t.addG_, n);
      be.WriteBits(t.addB_, n);
      if (t.HasAlpha())
        be.WriteBits(t.addA_, n);
    }
  }
  be.FlushBits();
}

void TSWFFillStyle::WriteToStream(TBitsEngine& be) const { be.WriteByte(FillStyleType); }

void TSWFImageFill::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FillStyleType);
  be.WriteWord(ImageID);
  WriteMatrix(be, Matrix);
}

// Six zero bits: a non-edge record with all five flags clear.
void TSWFEndShapeRecord::WriteToStream(TBitsEngine& be, int, int) { be.WriteBits(0, 6); }

void TSWFStraightEdgeRecord::WriteToStream(TBitsEngine& be, int, int) {
  be.WriteBit(true);
  be.WriteBit(true);
  // The width is stored less 2 in 4 bits, so it runs from 2 to 17; this is the 17-bit limit
  // TFlashEdges splits edges for.
  const int n = std::max(GetSignedBitsCount({X, Y}), 2);
  be.WriteBits(n - 2, 4);
  // A horizontal or vertical edge writes one value after a flag naming the axis, 1 for vertical.
  const bool general = X != 0 && Y != 0;
  be.WriteBit(general);
  if (general) {
    be.WriteBits(X, n);
    be.WriteBits(Y, n);
  } else {
    be.WriteBit(X == 0);
    be.WriteBits(X == 0 ? Y : X, n);
  }
}

void TSWFStyleChangeRecord::WriteToStream(TBitsEngine& be, int fillBits, int lineBits) {
  bitsFill = fillBits;
  bitsLine = lineBits;
  // With no indices of that kind in force, the flags are cleared on the record itself so no
  // zero-width index is written; the change persists for later writes.
  if (!StateNewStyles) {
    if (bitsFill == 0) {
      StateFillStyle0 = false;
      StateFillStyle1 = false;
    }
    if (bitsLine == 0)
      StateLineStyle = false;
  }
  be.WriteBit(false);
  be.WriteBit(StateNewStyles);
  be.WriteBit(StateLineStyle);
  be.WriteBit(StateFillStyle1);
  be.WriteBit(StateFillStyle0);
  // A record with no flag at all would read as the end record.
  const bool moveTo = StateMoveTo || !(StateLineStyle || StateFillStyle1 || StateFillStyle0);
  be.WriteBit(moveTo);
  if (moveTo) {
    const int n = GetSignedBitsCount({X, Y});
    be.WriteBits(n, 5);
    be.WriteBits(X, n);
    be.WriteBits(Y, n);
  }
  if (StateFillStyle0)
    be.WriteBits(Fill0Id, bitsFill);
  if (StateFillStyle1)
    be.WriteBits(Fill1Id, bitsFill);
  if (StateLineStyle)
    be.WriteBits(LineStyle, bitsLine);
}

void WriteShapeRecords(TBitsEngine& be, TSWFShapeRecords& records, int fillBits, int lineBits) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    // The end record is written only as the last one.
    if (records[i]->IsEnd() && i + 1 != records.size())
      continue;
    records[i]->WriteToStream(be, fillBits, lineBits);
  }
  // Appends an end record's bits when the list does not end with one, including an empty list.
  if (records.empty() || !records.back()->IsEnd())
    be.WriteBits(0, 6);
}

} // namespace avuz
