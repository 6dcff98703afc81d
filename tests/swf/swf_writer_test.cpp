// The SWF writer, byte for byte: every documented record and tag example is
// a golden test here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/stream.h"
#include "support/swf_reader.h"
#include "support/temp_folder.h"
#include "swf/bits_engine.h"
#include "swf/flash_movie.h"
#include "swf/flash_objects.h"
#include "swf/swf_records.h"
#include "swf/swf_tags.h"

namespace avuz {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the write against a bits engine over a memory stream and then flushes, so any partial last
// byte is padded with zeros and included in the bytes returned.
template <typename Write>
Bytes Written(Write write) {
  MemoryStream stream;
  TBitsEngine be(stream);
  write(be);
  be.FlushBits();
  return stream.Bytes();
}

TEST(BitsEngine, WritesMostSignificantBitFirstAndFlushesWithZeros) {
  EXPECT_EQ(Written([](TBitsEngine& be) {
              // 5 in 3 bits is 101, and with the next 1 the bits are 1011, padded to 1011 0000 =
              // 0xB0.
              be.WriteBits(5, 3);
              be.WriteBits(1, 1);
            }),
            (Bytes{0xB0}));
  // -1 in 12 bits is twelve ones, giving FF and then F0 after padding. A width of 0 writes nothing
  // at all, and a 32-bit value comes out high byte first.
  EXPECT_EQ(Written([](TBitsEngine& be) { be.WriteBits(-1, 12); }), (Bytes{0xFF, 0xF0}));
  EXPECT_EQ(Written([](TBitsEngine& be) { be.WriteBits(123, 0); }), Bytes{});
  EXPECT_EQ(Written([](TBitsEngine& be) { be.WriteBits(0xDEADBEEF, 32); }), (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
}

TEST(BitsEngine, StreamLagsByFewerThanEightBits) {
  MemoryStream stream;
  TBitsEngine be(stream);
  // The first eight bits reach the stream at once as 0xFF; the ninth waits in the engine until
  // more bits arrive or a flush happens.
  be.WriteBits(0x1FF, 9);
  EXPECT_EQ(stream.Bytes(), (Bytes{0xFF}));
  EXPECT_EQ(be.PendingBits(), 1);
}

TEST(BitsEngine, ByteContinuesUnalignedWordAndDWordAlign) {
  EXPECT_EQ(Written([](TBitsEngine& be) {
              // A byte is not aligned: one set bit followed by 0xFF gives 1111 1111 1000 0000.
              be.WriteBit(true);
              be.WriteByte(0xFF);
            }),
            (Bytes{0xFF, 0x80}));
  EXPECT_EQ(Written([](TBitsEngine& be) {
              // Words and double words first flush the pending bit as its own byte (0x80) and then
              // come out little-endian.
              be.WriteBit(true);
              be.WriteWord(0x1234);
              be.WriteDWord(0x89ABCDEF);
            }),
            (Bytes{0x80, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89}));
}

TEST(BitsEngine, BitCounts) {
  // GetBitsCount is the number of significant bits of an unsigned value, so 0 needs none and 256
  // needs 9.
  EXPECT_EQ(GetBitsCount(0), 0);
  EXPECT_EQ(GetBitsCount(1), 1);
  EXPECT_EQ(GetBitsCount(2), 2);
  EXPECT_EQ(GetBitsCount(255), 8);
  EXPECT_EQ(GetBitsCount(256), 9);
  EXPECT_EQ(GetBitsCount(0xFFFFFFFF), 32);
  // GetSignedBitsCount takes the widest value in the list plus a sign bit, and a negative value is
  // measured by its magnitude: 2000 needs 11 + 1 = 12, -5 needs 3 + 1 = 4, -128 needs 8 + 1 = 9,
  // and 65535 needs 16 + 1 = 17. An all-zero list gives 0.
  EXPECT_EQ(GetSignedBitsCount({0, 0}), 0);
  EXPECT_EQ(GetSignedBitsCount({2000, 0, 1000}), 12);
  EXPECT_EQ(GetSignedBitsCount({-128}), 9);
  EXPECT_EQ(GetSignedBitsCount({-5, -5}), 4);
  EXPECT_EQ(GetSignedBitsCount({65535}), 17);
}

TEST(SwfRecords, RectOf100By50Pixels) {
  // 100 x 50 pixels is 2000 x 1000 twips. A 5-bit field count (12, for 2000) and four 12-bit
  // fields make 53 bits, padded to 7 bytes, which RectByteCount predicts without writing.
  EXPECT_EQ(Written([](TBitsEngine& be) { WriteRect(be, {0, 0, 2000, 1000}); }),
            (Bytes{0x60, 0x00, 0x3E, 0x80, 0x00, 0x1F, 0x40}));
  EXPECT_EQ(RectByteCount({0, 0, 2000, 1000}), 7);
}

TEST(SwfRecords, RectOrdersItsRanges) {
  // Swapped corners give the same bytes, so each axis is put in order before writing. An all-zero
  // rectangle is only the 5-bit count 0, which fits in one byte.
  EXPECT_EQ(Written([](TBitsEngine& be) { WriteRect(be, {2000, 1000, 0, 0}); }),
            (Bytes{0x60, 0x00, 0x3E, 0x80, 0x00, 0x1F, 0x40}));
  EXPECT_EQ(Written([](TBitsEngine& be) { WriteRect(be, {0, 0, 0, 0}); }), (Bytes{0x00}));
}

TEST(SwfRecords, FillMatrixOfThisSystem) {
  TSWFMatrix matrix;
  matrix.HasScale = true;
  // 1310720 is 20 * 65536, a scale of 20 in 16.16 fixed point, which stretches a bitmap by the 20
  // twips per pixel.
  matrix.ScaleX = matrix.ScaleY = 1310720;
  matrix.TranslateX = matrix.TranslateY = -5;
  EXPECT_EQ(Written([&](TBitsEngine& be) { WriteMatrix(be, matrix); }),
            (Bytes{0xD9, 0x40, 0x00, 0x05, 0x00, 0x00, 0x04, 0xBB}));
}

TEST(SwfRecords, IdentityMatrixIsOneByte) {
  // With no scale or rotation and a zero translation the record is 7 zero bits, padded to one
  // byte.
  EXPECT_EQ(Written([](TBitsEngine& be) { WriteMatrix(be, {}); }), (Bytes{0x00}));
}

TEST(SwfRecords, ColorTransformWithAlphaAddMinus128) {
  TSWFColorTransform transform;
  transform.SetHasAlpha(true);
  transform.SetAlphaAdd(-128);
  // Add flag, no multiply flag, and a 4-bit field count of 9 (for -128) take 6 bits. The four
  // 9-bit add terms (red, green, blue, alpha) bring the total to 42 bits, which is 6 bytes.
  EXPECT_EQ(Written([&](TBitsEngine& be) { WriteColorTransform(be, transform); }),
            (Bytes{0xA4, 0x00, 0x00, 0x00, 0x60, 0x00}));
}

TEST(SwfRecords, ColorTransformWithAllAddTermsZeroIsOneByte) {
  TSWFColorTransform transform;
  transform.SetHasAlpha(true);
  transform.SetAlphaAdd(0);
  // The add flag stays set while the field count drops to 0, so only 6 header bits remain: 1000
  // 00, padded to 0x80.
  EXPECT_EQ(Written([&](TBitsEngine& be) { WriteColorTransform(be, transform); }), (Bytes{0x80}));
}

TEST(SwfRecords, ColorTransformCountsAlphaOnlyWithItsFlag) {
  TSWFColorTransform transform;
  transform.SetAlphaAdd(-128);
  // Without has-alpha the alpha term is neither counted nor written.
  EXPECT_EQ(Written([&](TBitsEngine& be) { WriteColorTransform(be, transform); }), (Bytes{0x80}));
}

// A tag whose body is any number of bytes.
class RawTag final : public TSWFObject {
public:
  RawTag(std::uint16_t code, std::size_t size) : TSWFObject(code), size_(size) {}
  // Writes the byte values 0, 1, 2 and onward, truncated to 8 bits, so any body length can be
  // produced.
  void WriteTagBody(TBitsEngine& be) override {
    for (std::size_t i = 0; i < size_; ++i)
      be.WriteByte(std::uint8_t(i));
  }

private:
  std::size_t size_;
};

// Writes the tag with its header through WriteToStream, not only its body.
Bytes TagBytes(TSWFObject& tag) {
  return Written([&](TBitsEngine& be) { tag.WriteToStream(be); });
}

TEST(SwfTags, BodyOf62BytesTakesTheShortHeader) {
  RawTag tag(1, 62);
  const Bytes bytes = TagBytes(tag);
  ASSERT_EQ(bytes.size(), 64u);
  // The header word is code * 64 + length: 1 * 64 + 62 = 126 = 0x7E, written little-endian,
  // followed by the 62 body bytes.
  EXPECT_EQ(bytes[0], 0x7E);
  EXPECT_EQ(bytes[1], 0x00);
  EXPECT_EQ(tag.BodySize, 62u);
}

TEST(SwfTags, BodyOf63BytesTakesTheLongHeader) {
  RawTag tag(1, 63);
  const Bytes bytes = TagBytes(tag);
  ASSERT_EQ(bytes.size(), 69u);
  // 63 is the escape value in the short field: the word becomes 0x7F and the real length, 63,
  // follows as a 32-bit value, so 2 + 4 + 63 = 69 bytes.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{0x7F, 0x00, 0x3F, 0x00, 0x00, 0x00}));
}

TEST(SwfTags, Codes20_36And60AlwaysTakeTheLongHeader) {
  // These codes take the long form even for a 3-byte body, so 2 + 4 + 3 = 9 bytes. Code 26 keeps
  // the short form and needs 2 + 3 = 5.
  for (std::uint16_t code : {20, 36, 60}) {
    RawTag tag(code, 3);
    const Bytes bytes = TagBytes(tag);
    ASSERT_EQ(bytes.size(), 9u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, code * 64 + 63) << code;
    EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 6), (Bytes{3, 0, 0, 0}));
  }
  RawTag shortOne(26, 3);
  EXPECT_EQ(TagBytes(shortOne).size(), 5u);
}

TEST(SwfTags, ShowFrameAndEnd) {
  TSWFShowFrame showFrame;
  TSWFEnd end;
  // ShowFrame is code 1 with no body, giving 64 = 0x0040; End is code 0, an all-zero word.
  EXPECT_EQ(TagBytes(showFrame), (Bytes{0x40, 0x00}));
  EXPECT_EQ(TagBytes(end), (Bytes{0x00, 0x00}));
}

TEST(SwfTags, RemoveObject2AtDepth2) {
  TSWFRemoveObject2 remove(2);
  // Code 28 with a 2-byte body gives 28 * 64 + 2 = 0x0702, and the body is depth 2.
  EXPECT_EQ(TagBytes(remove), (Bytes{0x02, 0x07, 0x02, 0x00}));
}

TEST(SwfTags, PlacementWithoutMoveAndAlphaAddMinus128) {
  TFlashPlaceObject placement(nullptr, 2, 2);
  placement.ColorTransform().SetAlphaAdd(-128);
  // The body is 11 bytes (flags, depth, character, and the 6-byte transform), so the header is 26
  // * 64 + 11 = 0x068B. Flags 0x0A set has-character and has-colour-transform, with no move.
  EXPECT_EQ(Written([&](TBitsEngine& be) { placement.WriteToStream(be); }),
            (Bytes{0x8B, 0x06, 0x0A, 0x02, 0x00, 0x02, 0x00, 0xA4, 0x00, 0x00, 0x00, 0x60, 0x00}));
}

TEST(SwfTags, PlacementWithMoveAndAlphaAddZero) {
  TFlashPlaceObject placement(nullptr, 2, 2);
  placement.ColorTransform().SetAlphaAdd(0);
  placement.SetMove(true);
  // The move flag adds 0x01 to give 0x0B, and the zero transform is one byte, so the body is 6 and
  // the header is 26 * 64 + 6 = 0x0686.
  EXPECT_EQ(Written([&](TBitsEngine& be) { placement.WriteToStream(be); }),
            (Bytes{0x86, 0x06, 0x0B, 0x02, 0x00, 0x02, 0x00, 0x80}));
}

// Entry i of the 256-entry table is (i, 255 - i, i / 2), so no two entries are equal and any
// pixel's index can be recognised from its colour.
Bitmap IndexedBitmap(int width, int height, const std::vector<std::uint8_t>& pixels) {
  Bitmap bitmap(width, height, PixelFormat::Bits8);
  Palette table(256);
  for (int i = 0; i < 256; ++i)
    table[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)};
  bitmap.SetColorTable(table);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.ScanLine(y)[x] = pixels[std::size_t(y * width + x)];
  return bitmap;
}

TEST(FlashShape, RectangleOf100By50FilledWithBitmap1) {
  TFlashMovie movie(0, 0, 100, 50, 10, true);
  TFlashImage& image = movie.AddImage();
  image.LoadFromHandle(IndexedBitmap(1, 1, {0}));
  TFlashShape& shape = movie.AddRectangle(0, 0, 100, 50);
  // Ids follow creation order, so the image is character 1 and the shape 2. The shape tag opens
  // with 0x05A3, which is 22 * 64 + 35, a 35-byte body under the short header.
  shape.SetImageFill(image, 2, 1.0, 1.0);
  ASSERT_EQ(image.GetCharacterId(), 1);
  ASSERT_EQ(shape.GetCharacterId(), 2);
  EXPECT_EQ(Written([&](TBitsEngine& be) { shape.WriteToStream(be); }),
            (Bytes{0xA3, 0x05, 0x02, 0x00, 0x60, 0x00, 0x3E, 0x80, 0x00, 0x1F, 0x40, 0x01, 0x40,
                   0x01, 0x00, 0xD9, 0x40, 0x00, 0x05, 0x00, 0x00, 0x04, 0xBB, 0x00, 0x10, 0x13,
                   0xD0, 0xFA, 0x1C, 0xAF, 0xA3, 0xA2, 0x0C, 0x39, 0x60, 0xC0, 0x00}));
}

TEST(FlashShape, ImageAfterTheShapeMovesBeforeIt) {
  TFlashMovie movie(0, 0, 10, 10, 10, true);
  TFlashShape& shape = movie.AddRectangle(0, 0, 10, 10);
  TFlashImage& image = movie.AddImage();
  image.LoadFromHandle(IndexedBitmap(1, 1, {0}));
  // Filling a shape with an image created after it moves the image ahead of the shape in the
  // movie's list, so the bitmap is written before the shape that refers to it.
  shape.SetImageFill(image, 2, 1.0, 1.0);
  ASSERT_EQ(movie.Objects().size(), 2u);
  EXPECT_EQ(movie.Objects()[0].get(), &image);
  EXPECT_EQ(movie.Objects()[1].get(), &shape);
}

// Returns the X or Y delta of each straight edge in order. Style-change records are left out even
// when the first cast matches them, so the pen moves they carry are not counted.
std::vector<std::int32_t> EdgeDeltas(const TSWFShapeRecords& records, bool alongX) {
  std::vector<std::int32_t> deltas;
  for (const auto& record : records)
    if (auto* edge = dynamic_cast<const TSWFStraightEdgeRecord*>(record.get());
        edge && !dynamic_cast<const TSWFStyleChangeRecord*>(record.get()))
      deltas.push_back(alongX ? edge->X : edge->Y);
  return deltas;
}

TEST(FlashEdges, LongEdgesSplitIntoEqualRecordsRoundingHalvesToEven) {
  TSWFShapeRecords records;
  TFlashEdges pen(records);
  // 196607 is more than three times the 65535 one record holds, so it becomes four records ending
  // at each quarter, rounded. Deltas are taken between the rounded ends, which is why one of them
  // is 49151.
  pen.LineDelta(196607, 0);
  // 49151.75, 98303.5 (to even: 98304), 147455.25, 196607.
  EXPECT_EQ(EdgeDeltas(records, true), (std::vector<std::int32_t>{49152, 49152, 49151, 49152}));
  records.clear();
  pen.LineDelta(0, -65535);
  // -65535 just fits in one record, 65536 needs two halves, and a zero delta adds no record at
  // all.
  EXPECT_EQ(EdgeDeltas(records, false), (std::vector<std::int32_t>{-65535}));
  records.clear();
  pen.LineDelta(0, 65536);
  EXPECT_EQ(EdgeDeltas(records, false), (std::vector<std::int32_t>{32768, 32768}));
  records.clear();
  pen.LineDelta(0, 0);
  EXPECT_TRUE(records.empty());
}

TEST(FlashEdges, TwoAxisDeltasSplitByTheLargerCount) {
  TSWFShapeRecords records;
  TFlashEdges pen(records);
  // The record count comes from the larger axis (131070 needs 2), and the smaller axis is split by
  // the same count, giving 10 into 5 and 5.
  pen.LineDelta(131070, 10);
  ASSERT_EQ(records.size(), 2u);
  auto* first = dynamic_cast<TSWFStraightEdgeRecord*>(records[0].get());
  auto* second = dynamic_cast<TSWFStraightEdgeRecord*>(records[1].get());
  EXPECT_EQ(first->X, 65535);
  EXPECT_EQ(first->Y, 5);
  EXPECT_EQ(second->X, 65535);
  EXPECT_EQ(second->Y, 5);
}

TEST(FlashShape, WideRectangleWritesEdgesOf17BitsAtMost) {
  // 4000 pixels are 80 000 twips: two records of 40 000 each way.
  TFlashMovie movie(0, 0, 4000, 10, 10, true);
  TFlashShape& shape = movie.AddRectangle(0, 0, 4000, 10);
  // The edges run right, down, left, up. The 10-pixel sides are 200 twips and need one record
  // each, which shows here as 0 along X.
  EXPECT_EQ(EdgeDeltas(shape.Tag().Edges, true), (std::vector<std::int32_t>{40000, 40000, 0, -40000, -40000, 0}));
}

TEST(FlashShape, RectangleAwayFromTheOriginMovesThePen) {
  TFlashMovie movie(0, 0, 100, 100, 10, true);
  // The arguments are two corners, not a size: Ymax 800 is 40 * 20 twips. A rectangle that does
  // not start at the origin opens with a move-to, here (200, 400).
  TFlashShape& shape = movie.AddRectangle(10, 20, 30, 40);
  auto* style = dynamic_cast<TSWFStyleChangeRecord*>(shape.Tag().Edges.front().get());
  ASSERT_NE(style, nullptr);
  EXPECT_TRUE(style->StateMoveTo);
  EXPECT_EQ(style->X, 200);
  EXPECT_EQ(style->Y, 400);
  EXPECT_EQ(shape.Bounds.Xmin, 200);
  EXPECT_EQ(shape.Bounds.Ymax, 800);
}

TEST(FlashImage, KeepsOnlyTheColoursItsPixelsUseInOrder) {
  TFlashMovie movie(0, 0, 3, 2, 10, true);
  TFlashImage& image = movie.AddImage();
  const Bitmap bitmap = IndexedBitmap(3, 2, {200, 3, 7, 7, 3, 200});
  // Only indices 3, 7 and 200 are used, so the table shrinks to those three entries kept in index
  // order, and the pixels are remapped so that 3 becomes 0, 7 becomes 1 and 200 becomes 2.
  image.LoadFromHandle(bitmap);
  const Bytes tag = Written([&](TBitsEngine& be) { image.WriteToStream(be); });
  ASSERT_GE(tag.size(), 14u);
  // 0x053F is 20 * 64 + 63, the long header that code 20 always takes.
  EXPECT_EQ(Bytes(tag.begin(), tag.begin() + 2), (Bytes{0x3F, 0x05}));
  const Bytes body(tag.begin() + 6, tag.end());
  EXPECT_EQ(std::size_t(tag[2] | tag[3] << 8), body.size());
  // The body holds id 1, format 3, width 3, height 2, and then the table size minus one, which is
  // 2.
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 8), (Bytes{0x01, 0x00, 0x03, 0x03, 0x00, 0x02, 0x00, 0x02}));
  const auto decoded = test::ReadLosslessBitmap(body);
  const auto& table = bitmap.ColorTable();
  const Bytes expected = {table[3].red,   table[3].green,   table[3].blue,   table[7].red, table[7].green,
                          table[7].blue,  table[200].red,   table[200].green, table[200].blue,
                          2, 0, 1, 0,  1, 0, 2, 0};
  EXPECT_EQ(decoded.data, expected);
}

TEST(FlashImage, AllEntriesUsedKeepsTableAndPixels) {
  std::vector<std::uint8_t> pixels(256);
  for (int i = 0; i < 256; ++i)
    pixels[std::size_t(i)] = std::uint8_t(255 - i);
  TFlashMovie movie(0, 0, 16, 16, 10, true);
  TFlashImage& image = movie.AddImage();
  const Bitmap bitmap = IndexedBitmap(16, 16, pixels);
  image.LoadFromHandle(bitmap);
  const Bytes tag = Written([&](TBitsEngine& be) { image.WriteToStream(be); });
  const Bytes body(tag.begin() + 6, tag.end());
  // When every entry is in use the table keeps all 256 entries (stored as 255), and the pixel
  // indices are written unchanged.
  EXPECT_EQ(body[7], 255);
  const auto decoded = test::ReadLosslessBitmap(body);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(decoded.data[std::size_t(i) * 3], bitmap.ColorTable()[std::size_t(i)].red);
    EXPECT_EQ(decoded.data[768 + std::size_t(i)], 255 - i);
  }
}

TEST(FlashImage, RowsArePaddedToFourBytes) {
  TFlashMovie movie(0, 0, 5, 2, 10, true);
  TFlashImage& image = movie.AddImage();
  image.LoadFromHandle(IndexedBitmap(5, 2, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  // Five bytes per row round up to the next multiple of four, which is 8.
  EXPECT_EQ(image.RowWidth(), 8);
  const Bytes tag = Written([&](TBitsEngine& be) { image.WriteToStream(be); });
  const auto decoded = test::ReadLosslessBitmap(Bytes(tag.begin() + 6, tag.end()));
  // One colour (3 bytes) plus 2 rows of 8 bytes. The only used index, 1, is remapped to 0, so
  // every pixel byte and pad byte is zero.
  ASSERT_EQ(decoded.data.size(), 3u + 16u);
  EXPECT_EQ(Bytes(decoded.data.begin() + 3, decoded.data.end()),
            (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(FlashImage, TrueColourPictureOfFewColoursBecomesColourMapped) {
  Bitmap picture(2, 2, PixelFormat::Bits32);
  picture.SetPixel(0, 0, RGB(10, 20, 30));
  picture.SetPixel(1, 0, RGB(40, 50, 60));
  picture.SetPixel(0, 1, RGB(40, 50, 60));
  picture.SetPixel(1, 1, RGB(10, 20, 30));
  TFlashMovie movie(0, 0, 2, 2, 10, true);
  TFlashImage& image = movie.AddImage();
  image.LoadFromHandle(picture);
  // Two distinct colours in a 32-bit picture fit a table, so it is written colour-mapped (format
  // 3) with 2 entries.
  EXPECT_EQ(image.BMPFormat(), 3);
  EXPECT_EQ(image.ColorCount(), 2);
}

TEST(FlashImage, TrueColourPictureOfManyColoursKeeps32Bits) {
  Bitmap picture(20, 20, PixelFormat::Bits32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      picture.SetPixel(x, y, RGB(std::uint8_t(x * 10), std::uint8_t(y * 10), 7));
  TFlashMovie movie(0, 0, 20, 20, 10, true);
  TFlashImage& image = movie.AddImage();
  image.LoadFromHandle(picture);
  // 400 distinct colours are too many for a table, so format 5 is kept: (3, 4) is (30, 40, 7) =
  // 0x1E2807, and (19, 19) is (190, 190, 7) = 0xBEBE07.
  EXPECT_EQ(image.BMPFormat(), 5);
  const Bytes tag = Written([&](TBitsEngine& be) { image.WriteToStream(be); });
  const auto decoded = test::ReadLosslessBitmap(Bytes(tag.begin() + 6, tag.end()));
  EXPECT_EQ(decoded.format, 5);
  EXPECT_EQ(decoded.ColorAt(3, 4), 0x1E2807u);
  EXPECT_EQ(decoded.ColorAt(19, 19), 0xBEBE07u);
}

TEST(FlashMovie, HeaderOf100By50MovieAndFileLength) {
  TFlashMovie movie(0, 0, 100, 50, 10, true);
  movie.SetCompressed(true);
  movie.SetVersion(6);
  // ShowFrame(0) still adds one frame, as the single ShowFrame in the body shows.
  movie.ShowFrame(0);
  movie.MakeStream();
  MemoryStream stream;
  movie.SaveToStream(stream);
  const Bytes& file = stream.Bytes();
  ASSERT_GE(file.size(), 10u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'C', 'W', 'S', 6}));
  // Body: one frame end and the end tag.
  EXPECT_EQ(movie.Body().Bytes(), (Bytes{0x40, 0x00, 0x00, 0x00}));
  // The length counts uncompressed bytes: 8 for signature, version and length, 7 for the
  // rectangle, 2 for the rate and 2 for the frame count make 19, and the 4 body bytes bring it to
  // 23.
  EXPECT_EQ(movie.FileLength(), 19u + 4u);
  EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 8), (Bytes{23, 0, 0, 0}));
  // The zlib format with the default settings.
  EXPECT_EQ(file[8], 0x78);
  EXPECT_EQ(file[9], 0x9C);
  // Everything from byte 8 onward is compressed, so the rectangle, rate 10 (0x0A00 in 8.8 fixed
  // point), frame count 1 and the body only appear after inflating.
  const Bytes rest = test::ZlibInflate(file.data() + 8, file.size() - 8);
  EXPECT_EQ(rest, (Bytes{0x60, 0x00, 0x3E, 0x80, 0x00, 0x1F, 0x40, 0x00, 0x0A, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00}));
}

TEST(FlashMovie, VersionIsAtLeast6WhileCompressed) {
  TFlashMovie movie(0, 0, 1, 1, 1, true);
  // The version defaults to 5, compression raises it to 6, and a lower SetVersion while compressed
  // still reads 6.
  EXPECT_EQ(movie.Version(), 5);
  movie.SetCompressed(true);
  EXPECT_EQ(movie.Version(), 6);
  movie.SetVersion(4);
  EXPECT_EQ(movie.Version(), 6);
}

TEST(FlashMovie, UncompressedFileKeepsTheBodyAsItIs) {
  TFlashMovie movie(0, 0, 100, 50, 12, true);
  movie.ShowFrame(2);
  movie.MakeStream();
  MemoryStream stream;
  movie.SaveToStream(stream);
  // Uncompressed, the body follows the header as it is: 19 + 6 = 25 bytes, with rate 12 and 2
  // frames.
  EXPECT_EQ(stream.Bytes(), (Bytes{'F', 'W', 'S', 5, 25, 0, 0, 0, 0x60, 0x00, 0x3E, 0x80, 0x00, 0x1F, 0x40, 0x00,
                                   0x0C, 0x02, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00, 0x00}));
}

TEST(FlashMovie, SavingBeforeMakeStreamWritesAnEmptyBody) {
  TFlashMovie movie(0, 0, 100, 50, 12, true);
  MemoryStream stream;
  movie.SaveToStream(stream);
  // With no MakeStream the body is empty, so only the 19 header bytes are saved.
  EXPECT_EQ(stream.Bytes().size(), 19u);
}

TEST(FlashMovie, MakeStreamCountsFramesAndAddsOneEndTag) {
  TFlashMovie movie(0, 0, 10, 10, 10, true);
  movie.ShowFrame(3);
  movie.AddEnd();
  movie.MakeStream();
  EXPECT_EQ(movie.FrameCount(), 3);
  // AddEnd and MakeStream together still leave only one end tag after the three frames.
  EXPECT_EQ(movie.Body().Bytes(), (Bytes{0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00, 0x00}));
  movie.MakeStream();
  // A second MakeStream rebuilds the body rather than appending to it.
  EXPECT_EQ(movie.Body().Bytes().size(), 8u);
}

// Keeps what is written and the largest single write.
class RecordingStream final : public MemoryStream {
public:
  void Write(const void* buffer, std::size_t count) override {
    largestWrite = std::max(largestWrite, count);
    MemoryStream::Write(buffer, count);
  }
  std::size_t largestWrite = 0;
};

// Noise hardly compresses: a 1024 x 1024 picture keeps over 3 MB.
Bitmap NoisePicture() {
  Bitmap noise(1024, 1024, PixelFormat::Bits32);
  std::uint32_t seed = 1;
  for (int y = 0; y < noise.Height(); ++y)
    for (int x = 0; x < noise.Width() * 4; ++x) {
      // Each step of the linear congruential generator supplies its top byte, one byte per
      // channel, 4 per pixel.
      seed = seed * 1664525u + 1013904223u;
      noise.ScanLine(y)[x] = std::uint8_t(seed >> 24);
    }
  return noise;
}

TEST(FlashMovie, CompressedMovieReachesTheStreamAsItIsMade) {
  // Megabytes that would be held twice more if the file were made in
  // memory first.
  TFlashMovie movie(0, 0, 1024, 1024, 10, true);
  movie.SetCompressed(true);
  movie.AddImage().LoadFromHandle(NoisePicture());
  movie.ShowFrame(1);
  movie.MakeStream();
  RecordingStream stream;
  movie.SaveToStream(stream);
  ASSERT_GT(movie.Body().Size(), 3'000'000);
  // The compressed file reaches the stream in writes of at most 64 KiB, and reading it back still
  // gives one format-5 bitmap with the length its header claims.
  EXPECT_LE(stream.largestWrite, 64u * 1024u);
  const test::SwfFile swf = test::ReadSwf(stream.Bytes());
  EXPECT_EQ(swf.fileLength, swf.bytes.size());
  ASSERT_EQ(test::LosslessBitmaps(swf).size(), 1u);
  EXPECT_EQ(test::LosslessBitmaps(swf)[0].format, 5);
}

TEST(FlashMovie, BodyTakesTheRoomOfItsTagsOnly) {
  // Grown tag by tag, the body's buffer would end up to twice its size.
  TFlashMovie movie(0, 0, 1024, 1024, 10, true);
  TFlashImage& image = movie.AddImage();
  image.LoadFromHandle(NoisePicture());
  TFlashShape& shape = movie.AddRectangle(0, 0, 1024, 1024);
  shape.SetImageFill(image, 2, 1.0, 1.0);
  movie.PlaceObject(shape, 2).ColorTransform().SetAlphaAdd(-128);
  movie.ShowFrame(3);
  movie.MakeStream();
  const std::vector<std::uint8_t>& body = movie.Body().Bytes();
  ASSERT_GT(body.size(), 3'000'000u);
  // After MakeStream the buffer's spare capacity is at most 4096 bytes, so it is sized to its tags
  // rather than grown by doubling.
  EXPECT_LE(body.capacity(), body.size() + 4096);
}

class FlashMovieFile : public test::TempFolderTest {};

TEST_F(FlashMovieFile, SavingOverAnExistingFileReplacesIt) {
  const std::string path = Path("movie.swf");
  {
    std::ofstream old(path, std::ios::binary);
    old << std::string(5000, 'x');
  }
  TFlashMovie movie(0, 0, 100, 50, 10, true);
  movie.SetCompressed(true);
  movie.ShowFrame(1);
  movie.MakeStream();
  movie.SaveToFile(path);
  const test::SwfFile swf = test::ReadSwfFile(path);
  EXPECT_EQ(swf.signature, "CWS");
  EXPECT_EQ(swf.frameCount, 1);
  EXPECT_EQ(swf.xmax, 2000);
  EXPECT_EQ(swf.ymax, 1000);
  // The new file is well under the old 5000 bytes, so saving truncates the file instead of writing
  // over the start of the old contents.
  EXPECT_LT(std::filesystem::file_size(path), 100u);
}

} // namespace
} // namespace avuz
