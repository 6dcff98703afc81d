/*
 * Checks what TGIFImage writes: exact bytes for tiny documents, the version chosen, colour table
 * padding and packed fields, interlacing, empty frames, text sub-blocks, application blocks,
 * ordering across parallel encoding, local table growth and a save stopped by an unencodable
 * frame. Most tests build an image with the AddFrame and AddControl fixtures and save it through
 * test::Save. They then compare bytes, or reload with test::Load and compare frames. A save also
 * rewrites packed fields in the document itself, clearing interlace on frames with a local table,
 * so several tests look at the document after saving.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "common/stream.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_text_blocks.h"
#include "support/byte_compare.h"
#include "support/expect_gif_error.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using test::AddControl;
using test::AddFrame;
using test::Bytes;
using test::BytesEqual;

// Copies count bytes starting at from. The caller keeps from + count within the vector.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
  return {bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(from + count)};
}

// Two global colours and one 1×1 frame of index 1, with no extensions, must give a GIF87a file
// identical to the fixture's.
TEST(GifWriting, TinyDocumentByteForByte) {
  TGIFImage image;
  image.GlobalMap().Append(RGB(0, 0, 0));
  image.GlobalMap().Append(RGB(255, 255, 255));
  AddFrame(image, 0, 0, 1, 1, {1});
  const auto expected = test::GifBytes().Header(1, 1, 2, "87a").TinyImage(1).Trailer().Bytes();
  EXPECT_TRUE(BytesEqual(expected, test::Save(image)));
  // A frame without a picture is written without its table: its depth must
  // not widen the header's resolution or the other frames' code size.
  AddFrame(image, 0, 0, 0, 0, {}, 256);
  // The empty 256-deep frame adds no byte: without pixels or extensions it is left out of the
  // file.
  EXPECT_TRUE(BytesEqual(expected, test::Save(image)));
}

// Bytes 3 to 5, after the signature, hold the version: 87a until the frame gets a graphic control
// block, then 89a.
TEST(GifWriting, VersionFollowsTheExtensions) {
  TGIFImage image;
  image.GlobalMap().Append(RGB(0, 0, 0));
  auto& frame = AddFrame(image, 0, 0, 1, 1, {0});
  EXPECT_EQ(Slice(test::Save(image), 3, 3), Bytes({'8', '7', 'a'}));
  AddControl(frame, 0, 0);
  EXPECT_EQ(Slice(test::Save(image), 3, 3), Bytes({'8', '9', 'a'}));
}

// Five colours are padded to eight, the smallest power of two that holds them. Size bits 2 give
// 2^(2+1) = 8 entries, and on reading back the table has 8.
TEST(GifWriting, ColourTablesArePaddedAndPacked) {
  TGIFImage image;
  for (int i = 0; i < 5; ++i)
    image.GlobalMap().Append(RGB(std::uint8_t(i + 1), 0, 0));
  AddFrame(image, 0, 0, 1, 1, {4});
  auto bytes = test::Save(image);
  EXPECT_EQ(bytes[10], 0x80 | 0x20 | 0x02) << "table present, resolution 2, size bits 2";
  // The global table starts at offset 13. The five real entries fill 15 bytes, and the padding
  // takes the next 9.
  EXPECT_EQ(Slice(bytes, 13 + 15, 9), Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0})) << "three black padding entries";
  EXPECT_EQ(test::Load(bytes)->GlobalMap().Count(), 8);

  TGIFImage wide;
  for (int i = 0; i < 16; ++i)
    wide.GlobalMap().Append(RGB(std::uint8_t(i), 0, 0));
  AddFrame(wide, 0, 0, 1, 1, {0}, 256);
  bytes = test::Save(wide);
  // Sixteen entries give size bits 3, since 2^(3+1) = 16. The resolution field of 7 comes from the
  // frame's 256-entry table, not from the global one.
  EXPECT_EQ(bytes[10], 0x80 | 0x70 | 0x03) << "global size bits 3, colour resolution 7";
}

// The frame on the global table keeps its interlace flag. The frame with a 3-entry local table is
// written progressive, and the save clears its flag in memory too. Pixels come back the same
// either way.
TEST(GifWriting, InterlaceFlagOnlyWithoutALocalTable) {
  TGIFImage image;
  image.GlobalMap().Append(RGB(0, 0, 0));
  image.GlobalMap().Append(RGB(9, 9, 9));
  auto& plain = AddFrame(image, 0, 0, 2, 3, {0, 0, 1, 1, 0, 1});
  plain.SetInterlaced(true);
  auto& local = AddFrame(image, 0, 0, 2, 3, {0, 1, 2, 0, 1, 2}, 3);
  local.SetInterlaced(true);
  auto reread = test::Load(test::Save(image));
  EXPECT_TRUE(reread->Frames()[0].Interlaced());
  EXPECT_FALSE(reread->Frames()[1].Interlaced());
  EXPECT_FALSE(local.Interlaced()) << "packing the flags cleared it";
  for (int f = 0; f < 2; ++f)
    EXPECT_EQ(std::vector<std::uint8_t>(reread->Frames()[f].Indices(), reread->Frames()[f].Indices() + 6),
              std::vector<std::uint8_t>(image.Frames()[f].Indices(), image.Frames()[f].Indices() + 6));
}

// A copy saved on another thread hands back the flags it wrote: the
// document then holds what a save of its own would have left in it.
TEST(GifWriting, ADocumentTakesTheFlagsItsSavedCopyWrote) {
  // The third frame holds index 9 against a 2-entry table, so the save grows that table. Together
  // with the interlace clearing, this makes the save change packed fields.
  auto build = [](TGIFImage& image) {
    for (int i = 0; i < 3; ++i)
      image.GlobalMap().Append(RGB(std::uint8_t(i * 90), 0, 0));
    AddFrame(image, 0, 0, 2, 3, {0, 0, 1, 1, 0, 2}).SetInterlaced(true);
    AddFrame(image, 0, 0, 2, 3, {0, 1, 2, 0, 1, 2}, 3).SetInterlaced(true);
    AddFrame(image, 0, 0, 2, 1, {1, 9}, 2); // beyond its table: written grown
  };
  auto flags = [](const TGIFImage& image) {
    // The header's packed byte followed by each frame's.
    std::vector<std::uint8_t> packed{image.Header().PackedFields()};
    for (int i = 0; i < image.Frames().Count(); ++i)
      packed.push_back(image.Frames()[i].PackedFields());
    return packed;
  };
  TGIFImage savedItself, savedByCopy;
  build(savedItself);
  build(savedByCopy);
  const auto before = flags(savedByCopy);
  const auto bytes = test::Save(savedItself);
  ASSERT_NE(flags(savedItself), before) << "the save must change some flags for this to show anything";

  TGIFImage copy;
  // Saving the copy gives the same bytes as the document that saved itself, yet leaves
  // savedByCopy's flags untouched until TakePackedFieldsOf hands them back.
  copy.Assign(&savedByCopy);
  EXPECT_TRUE(BytesEqual(bytes, test::Save(copy)));
  EXPECT_EQ(flags(savedByCopy), before);
  savedByCopy.TakePackedFieldsOf(copy);
  EXPECT_EQ(flags(savedByCopy), flags(savedItself));
}

// An empty frame that carries a comment is still written: the file ends with the comment extension
// (introducer, label, one 2-byte sub-block "hi", terminator) and the trailer. Reading gives it
// back as an empty second frame.
TEST(GifWriting, EmptyFrameKeepsItsExtensions) {
  TGIFImage image;
  image.GlobalMap().Append(RGB(0, 0, 0));
  AddFrame(image, 0, 0, 1, 1, {0});
  auto& empty = AddFrame(image, 0, 0, 0, 0, {});
  auto comment = std::make_unique<TGIFCommentExtension>(empty);
  comment->Lines() = {"hi"};
  empty.Extensions().Add(std::move(comment));
  const auto bytes = test::Save(image);
  EXPECT_EQ(Slice(bytes, bytes.size() - 7, 7), Bytes({0x21, 0xFE, 2, 'h', 'i', 0, 0x3B}));
  auto reread = test::Load(bytes);
  ASSERT_EQ(reread->Frames().Count(), 2);
  EXPECT_TRUE(reread->Frames()[1].IsEmpty());
  ASSERT_EQ(reread->Frames()[1].Extensions().Count(), 1);
  EXPECT_EQ(dynamic_cast<TGIFCommentExtension&>(reread->Frames()[1].Extensions()[0]).Lines(),
            std::vector<std::string>{"hi"});
}

TEST(GifWriting, TextSubBlocks) {
  MemoryStream stream;
  // 300 'a' become 255 + 45, the empty line writes nothing, and 600 'b' become 255 + 255 + 90,
  // followed by one terminator. The length bytes sit at 0, 256, 302, 558 and 814.
  WriteTextSubBlocks(stream, {std::string(300, 'a'), "", std::string(600, 'b')});
  const auto& bytes = stream.Bytes();
  ASSERT_EQ(bytes.size(), 1 + 255 + 1 + 45 + 1 + 255 + 1 + 255 + 1 + 90 + 1);
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[256], 45);
  EXPECT_EQ(bytes[302], 255);
  EXPECT_EQ(bytes[814], 90);
  EXPECT_EQ(bytes.back(), 0);
  stream.Seek(0);
  std::vector<std::string> lines;
  ReadTextSubBlocks(stream, lines);
  // Each sub-block read back is one line, so the empty line is lost and the long lines come back
  // split.
  EXPECT_EQ(lines.size(), 5u) << "every sub-block is one line";
  EXPECT_EQ(lines[1], std::string(45, 'a'));
}

TEST(GifWriting, LoopingAndUnknownApplicationBlocks) {
  TGIFImage image;
  image.GlobalMap().Append(RGB(0, 0, 0));
  auto& frame = AddFrame(image, 0, 0, 1, 1, {0});
  frame.Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(frame));
  MemoryStream loop;
  frame.Extensions()[0].SaveToStream(loop);
  // A new loop block writes the NETSCAPE2.0 identifier and a looping sub-block with repeat count
  // 0.
  EXPECT_TRUE(BytesEqual(test::GifBytes()
                             .Raw({0x21, 0xFF, 0x0B})
                             .Text("NETSCAPE2.0")
                             .Raw({0x03, 0x01, 0x00, 0x00, 0x00})
                             .Bytes(),
                         loop.Bytes()));

  auto& looping = dynamic_cast<TGIFAppExtNSLoop&>(frame.Extensions()[0]);
  looping.SetRepeatCount(0x1234);
  looping.SetPreloadSize(0x01020304);
  // The ANIMEXTS identifier set here must survive the round trip. The unknown block's two
  // sub-blocks must come back in order.
  looping.AppIdent() = kAnimExtsLoopIdent;
  auto unknown = std::make_unique<TGIFUnknownAppExtension>(frame);
  unknown->AppIdent() = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', '3'};
  unknown->Blocks() = {{{7}}, {{8, 9}}};
  frame.Extensions().Add(std::move(unknown));
  const auto bytes = test::Save(image);
  auto reread = test::Load(bytes);
  const auto& extensions = reread->Frames()[0].Extensions();
  ASSERT_EQ(extensions.Count(), 2);
  auto& readLoop = dynamic_cast<TGIFAppExtNSLoop&>(extensions[0]);
  EXPECT_EQ(readLoop.RepeatCount(), 0x1234);
  EXPECT_EQ(readLoop.PreloadSize(), 0x01020304u);
  EXPECT_EQ(readLoop.AppIdent(), kAnimExtsLoopIdent);
  auto& readUnknown = dynamic_cast<TGIFUnknownAppExtension&>(extensions[1]);
  ASSERT_EQ(readUnknown.Blocks().size(), 2u);
  EXPECT_EQ(readUnknown.Blocks()[1].data, Bytes({8, 9}));
  EXPECT_TRUE(BytesEqual(bytes, test::Save(*reread)));
}

// Frames large enough are encoded ahead on other threads, a few at a time:
// each frame's pixels must still land in its own place, whatever its table,
// interlacing or emptiness.
TEST(GifWriting, ManyFramesKeepTheirOwnPixelsInOrder) {
  TGIFImage image;
  for (int i = 0; i < 16; ++i)
    image.GlobalMap().Append(RGB(std::uint8_t(i * 16), 0, 0));
  std::uint32_t seed = 7;
  for (int f = 0; f < 23; ++f) {
    const int width = 300 + f, height = 200 + f % 7;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height);
    for (auto& pixel : pixels) {
      seed = seed * 1103515245 + 12345;
      pixel = std::uint8_t((seed >> 16) % (f % 3 == 1 ? 5 : 16));
    }
    if (f % 5 == 4) {
      AddFrame(image, 0, 0, 0, 0, {});
      continue;
    }
    auto& frame = AddFrame(image, f % 4, f % 3, width, height, pixels, f % 3 == 1 ? 5 : 0);
    frame.SetInterlaced(f % 2 == 0);
  }
  const auto bytes = test::Save(image);
  auto reread = test::Load(bytes);
  // A frame without pixels or blocks leaves nothing in the file.
  std::vector<const TGIFSubImage*> written;
  // Only the non-empty frames are expected back, in their original order.
  for (int f = 0; f < image.Frames().Count(); ++f)
    if (!image.Frames()[f].IsEmpty())
      written.push_back(&image.Frames()[f]);
  ASSERT_EQ(std::size_t(reread->Frames().Count()), written.size());
  for (std::size_t f = 0; f < written.size(); ++f) {
    EXPECT_EQ(reread->Frames()[int(f)].Width(), written[f]->Width()) << "frame " << f;
    EXPECT_EQ(test::Pixels(reread->Frames()[int(f)]), test::Pixels(*written[f])) << "frame " << f;
  }
  EXPECT_TRUE(BytesEqual(bytes, test::Save(*reread)));
}

// Browsers show pixels beyond a local table black: the table written grows
// with black to the highest pixel, wherever in the frame it lies.
TEST(GifWriting, ALocalTableGrowsToTheHighestPixel) {
  for (const int width : {1, 7, 8, 9, 23})
    for (const int at : {0, width / 2, width - 1}) {
      TGIFImage image;
      std::vector<std::uint8_t> pixels(std::size_t(width), 1);
      pixels[std::size_t(at)] = 200;
      AddFrame(image, 0, 0, width, 1, pixels, 2);
      const auto reread = test::Load(test::Save(image));
      EXPECT_EQ(reread->Frames()[0].LocalMap().Count(), 256) << width << " pixels, the highest at " << at;
      EXPECT_EQ(test::Pixels(reread->Frames()[0]), pixels);
    }
}

// A pixel beyond its table stops the save at that frame, in the middle of a
// few encoded together: the frames before it are written whole, as when each
// frame went straight into the stream.
TEST(GifWriting, AFrameThatCannotBeEncodedEndsTheSaveThere) {
  // 256×256 frames all of index 0 or all of 1. Frame 9 gets a 3-entry local table and then index 3
  // at pixel 5, which lies outside that table.
  auto frames = [](TGIFImage& image, int count) {
    // As deep as the bad frame's table, so the header is the same.
    for (int i = 0; i < 4; ++i)
      image.GlobalMap().Append(RGB(std::uint8_t(i * 80), 0, 0));
    for (int f = 0; f < count; ++f)
      AddFrame(image, 0, 0, 256, 256, std::vector<std::uint8_t>(256 * 256, std::uint8_t(f % 2)));
  };
  TGIFImage before;
  frames(before, 9);
  auto written = test::Save(before);
  // pop_back drops the final trailer byte, so written is nine whole frames as an uninterrupted
  // save writes them.
  written.pop_back(); // the trailer

  TGIFImage image;
  frames(image, 16);
  TGIFSubImage& bad = image.Frames()[9];
  for (int i = 0; i < 3; ++i)
    bad.LocalMap().Append(RGB(1, 2, std::uint8_t(i)));
  bad.Indices()[5] = 3;
  MemoryStream stream;
  EXPECT_GIF_ERROR(image.SaveToStream(stream), "Color not in color table");
  // The stream must reach beyond those nine frames and begin with exactly their bytes.
  ASSERT_GT(stream.Bytes().size(), written.size());
  EXPECT_TRUE(std::equal(written.begin(), written.end(), stream.Bytes().begin()));
}

} // namespace
} // namespace avuz
