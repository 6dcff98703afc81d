/*
 * Writes SWF tag records. TSWFObject::WriteToStream renders a subclass's body through the virtual
 * WriteTagBody into a memory buffer, then writes a header sized from that buffer and copies the
 * body after it. The bitmap, shape and placement subclasses each lay out their fields in the order
 * the format expects, and the shape's style lists share WriteStyleCount.
 */
#include "swf/swf_tags.h"

#include "common/stream.h"

namespace avuz {

namespace {

// A count of 255 or more is written as an escape byte 255 followed by a 16-bit count, so 300
// becomes 255 then 300; a smaller count fits in one byte.
void WriteStyleCount(TBitsEngine& be, std::size_t count) {
  if (count >= 255) {
    be.WriteByte(255);
    be.WriteWord(std::uint16_t(count));
  } else {
    be.WriteByte(std::uint8_t(count));
  }
}

} // namespace

void TSWFObject::WriteToStream(TBitsEngine& be) {
  MemoryStream body;
  {
    // bodyBits lives in its own scope and is flushed and gone before the buffer's size is read.
    TBitsEngine bodyBits(body);
    WriteTagBody(bodyBits);
    bodyBits.FlushBits();
  }
  BodySize = std::uint32_t(body.Size());
  const bool longForm = BodySize > 62 || TagID == tagDefineBitsLossless || TagID == tagDefineBitsLossless2 ||
                        TagID == tagDefineVideoStream;
  if (longForm) {
    // For example, ShowFrame (code 1) with an empty body gives 1 × 64 + 0 = 64, and a 100-byte
    // DefineShape gives 2 × 64 + 63 = 191, followed by 100.
    be.WriteWord(std::uint16_t(TagID * 64 + 63));
    be.WriteDWord(BodySize);
  } else {
    be.WriteWord(std::uint16_t(TagID * 64 + BodySize));
  }
  be.WriteBytes(body.Bytes().data(), body.Bytes().size());
}

void TSWFDefineBitsLossless::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(CharacterID);
  be.WriteByte(BitmapFormat);
  be.WriteWord(BitmapWidth);
  be.WriteWord(BitmapHeight);
  // The stored value is the entry count less one, so 256 entries write 255.
  if (BitmapFormat == 3)
    be.WriteByte(std::uint8_t(BitmapColorTableSize - 1));
  be.WriteBytes(Data.data(), Data.size());
}

void TSWFDefineShape::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(ShapeId);
  WriteRect(be, ShapeBounds);
  WriteStyleCount(be, FillStyles.size());
  for (const auto& fill : FillStyles)
    fill->WriteToStream(be);
  WriteStyleCount(be, std::size_t(LineStylesCount));
  const int fillBits = GetBitsCount(std::uint32_t(FillStyles.size()));
  const int lineBits = GetBitsCount(std::uint32_t(LineStylesCount));
  // Each bit count takes a 4-bit field, and the shape records that follow are written with the
  // same widths.
  be.WriteBits(fillBits, 4);
  be.WriteBits(lineBits, 4);
  WriteShapeRecords(be, Edges, fillBits, lineBits);
  be.FlushBits();
}

void TSWFPlaceObject2::WriteTagBody(TBitsEngine& be) {
  std::uint8_t flags = 0;
  if (ColorTransform)
    flags |= 0x08;
  if (Matrix)
    flags |= 0x04;
  if (CharacterId)
    flags |= 0x02;
  if (PlaceFlagMove)
    flags |= 0x01;
  // The flag bits match the optional fields written after Depth, in the same order from high bit
  // to low; a move with only a new matrix gives 0x05.
  be.WriteByte(flags);
  be.WriteWord(Depth);
  if (CharacterId)
    be.WriteWord(*CharacterId);
  if (Matrix)
    WriteMatrix(be, *Matrix);
  if (ColorTransform)
    WriteColorTransform(be, *ColorTransform);
}

} // namespace avuz
