/*
 * Checks how TGIFImage::LoadFromStream handles well-formed, damaged and hostile GIF byte streams
 * built with the GifBytes fixture builder. Most tests pass rows of bytes through LoadBytes, which
 * records the error text, the logged reports, the frame count and the final stream position in a
 * LoadOutcome. The rows fall into three groups. Tolerated layouts load, with or without reports.
 * Fatal errors throw and rewind the stream to where the load began. A cut after a first picture
 * keeps the earlier frames and only reports. Other tests look at parsed extension values,
 * extension registration, the canvas size limit and the fill of truncated pixel data.
 */
#include <gtest/gtest.h>

#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/frame_playback.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_text_blocks.h"
#include "support/byte_compare.h"
#include "support/gif_fixtures.h"
#include "support/lzw_test_data.h"

namespace avuz {
namespace {

using test::DiagnosticLog;
using test::GifBytes;

// Result of one load. error stays empty when no GIFException escaped LoadFromStream.
struct LoadOutcome {
  std::string error;
  std::vector<std::string> reports;
  int frames = 0;
  std::int64_t positionAfter = 0;
};

// Seeking to start first lets a caller check that a failed load puts the position back where it
// began. Reports, frames and position are read after the try block, so they show what the image
// kept even when the load threw.
LoadOutcome LoadBytes(const std::vector<std::uint8_t>& bytes, std::int64_t start = 0) {
  LoadOutcome outcome;
  TGIFImage image;
  DiagnosticLog log;
  // Attached before loading, so every report raised while parsing is caught, including those
  // logged before a fatal error.
  log.Attach(image);
  ByteViewStream stream(bytes);
  stream.Seek(start);
  try {
    image.LoadFromStream(stream);
  } catch (const GIFException& error) {
    outcome.error = error.what();
  }
  outcome.reports = log.messages;
  outcome.frames = image.Frames().Count();
  outcome.positionAfter = stream.Position();
  return outcome;
}

// A 1×1 screen and one tiny picture with no trailer, so each case appends whatever follows a first
// picture.
GifBytes OneFrame() { return GifBytes().Header(1, 1).TinyImage(1); }

// Every row must load without throwing, and its reports must match exactly and in order. In the
// "extensions without an image" row, extensions that follow the last picture are counted as a
// frame of their own, so one picture still gives two frames. Four junk bytes before the signature
// are tolerated here, while five are fatal in the next test.
TEST(GifReading, ToleratedLayouts) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> reports;
    int frames;
  } cases[] = {
      {"complete file", OneFrame().Trailer().Bytes(), {}, 1},
      {"no trailer", OneFrame().Bytes(), {}, 1},
      {"lower-case signature, odd version", GifBytes().Text("gif").Text("12z").Word(1).Word(1).Raw({0, 0, 0}).TinyImage().Bytes(), {}, 1},
      {"zero bytes between blocks", OneFrame().Raw({0, 0, 0}).TinyImage().Raw({0}).Trailer().Bytes(), {}, 2},
      {"four junk bytes before the signature", GifBytes().Raw({1, 2, 3, 4}).Header(1, 1).TinyImage().Trailer().Bytes(), {}, 1},
      {"unknown block between frames", OneFrame().Raw({0x99, 0x3B}).Bytes(), {"Unknown GIF block type", "Invalid Image trailer"}, 1},
      {"wrong trailer", OneFrame().Raw({0x2D}).Bytes(), {"Unknown GIF block type", "Invalid Image trailer"}, 1},
      {"extensions without an image", OneFrame().Raw({0x21, 0xFE, 1, 'x', 0}).Trailer().Bytes(), {}, 2},
      {"short graphic control block", OneFrame().Raw({0x21, 0xF9, 4, 0}).Bytes(), {"Premature end of data"}, 2},
      {"frame of zero size takes the screen's", GifBytes().Header(1, 1).Raw({0x2C}).Word(0).Word(0).Word(0).Word(0).Raw({0, 2, 2, 0x44, 0x01, 0}).Trailer().Bytes(),
       {"Image exceeds Logical Screen size"}, 1},
      {"pixel data going on past its frame", OneFrame().Raw({0x2C}).Word(0).Word(0).Word(1).Word(1).Raw({0, 2})
           .Raw(test::SubBlocks(test::PackCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}, {5, 4}}), 1)).TinyImage().Trailer().Bytes(),
       {"Image data goes on past the frame: the rest is skipped"}, 3},
      {"image block with a wrong separator", OneFrame().Raw({0x21, 0xFE, 0, 0x77}).Word(0).Word(0).Word(1).Word(1).Raw({0, 2, 2, 0x44, 0x01, 0}).Bytes(),
       {"Invalid extension introducer"}, 2},
  };
  for (const auto& row : cases) {
    // Each row loads from offset 0. Its name is streamed into each expectation so a failure says
    // which case broke.
    const LoadOutcome outcome = LoadBytes(row.bytes);
    EXPECT_EQ(outcome.error, "") << row.name;
    EXPECT_EQ(outcome.reports, row.reports) << row.name;
    EXPECT_EQ(outcome.frames, row.frames) << row.name;
  }
}

// Each row throws. The frames read before the error stay in the image: a NETSCAPE2.0 sub-block
// shorter than its fields comes after the first picture, so one frame remains. Yet the stream must
// always return to the load's start position.
TEST(GifReading, FatalErrorsKeepEarlierFramesAndRewind) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string error;
    int frames;
  } cases[] = {
      {"five junk bytes", GifBytes().Raw({1, 2, 3, 4, 5}).Header(1, 1).TinyImage().Bytes(), "Invalid GIF signature", 0},
      {"not a GIF", GifBytes().Text("PNG and more bytes").Bytes(), "Invalid GIF signature", 0},
      {"cut in the signature", GifBytes().Text("GIF8").Bytes(), "Premature end of data", 0},
      {"cut in the screen descriptor", GifBytes().Text("GIF89a").Word(1).Bytes(), "Premature end of data", 0},
      {"cut in the global table", GifBytes().Text("GIF89a").Word(1).Word(1).Raw({0x81, 0, 0, 1, 2, 3}).Bytes(), "Premature end of data", 0},
      {"looping sub-block too short", OneFrame().Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Raw({2, 1, 0, 0}).Bytes(), "Invalid GIF data", 1},
      {"preload sub-block too short", OneFrame().Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Raw({4, 2, 0, 0, 0, 0}).Bytes(), "Invalid GIF data", 1},
  };
  for (const auto& row : cases) {
    const LoadOutcome outcome = LoadBytes(row.bytes, 0);
    EXPECT_EQ(outcome.error, row.error) << row.name;
    EXPECT_EQ(outcome.frames, row.frames) << row.name;
    // The start here is 0, so a rewound stream reads position 0.
    EXPECT_EQ(outcome.positionAfter, 0) << row.name << ": the stream goes back to where the load started";
  }
}

// Once a picture has been read, running out of data anywhere later is reported, not thrown, and
// the frames before the cut are kept. Application blocks whose size is neither 10 nor 11 (9 and 12
// here) are skipped with a report, and the picture after them still loads as a second frame.
TEST(GifReading, AFileCutAfterAPictureKeepsTheFramesBefore) {
  const std::string cut = "Premature end of data: the frames before it are kept";
  const std::string skipped = "Unsupported Application Extension block size: block skipped";
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string report;
    int frames;
  } cases[] = {
      {"cut in an image descriptor", OneFrame().Raw({0x2C, 0, 0}).Bytes(), cut, 1},
      {"cut in a local table", OneFrame().Raw({0x2C}).Word(0).Word(0).Word(1).Word(1).Raw({0x80, 1, 2}).Bytes(), cut, 1},
      {"cut in a comment", OneFrame().Raw({0x21, 0xFE, 5, 'a'}).Bytes(), cut, 1},
      {"cut in a plain text header", OneFrame().Raw({0x21, 0x01, 12, 0, 0}).Bytes(), cut, 1},
      {"cut in a repeat count", OneFrame().Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Raw({3, 1, 0}).Bytes(), cut, 1},
      {"cut in an unknown application sub-block", OneFrame().Raw({0x21, 0xFF, 11}).Text("SOMETHING10").Raw({4, 1}).Bytes(), cut, 1},
      {"cut after an extension introducer", OneFrame().Raw({0x21}).Bytes(), cut, 1},
      {"cut after an application label", OneFrame().Raw({0x21, 0xFF}).Bytes(), cut, 1},
      {"cut in an application identifier", OneFrame().Raw({0x21, 0xFF, 11, 'N', 'E'}).Bytes(), cut, 1},
      {"cut in a 10-byte application block", OneFrame().Raw({0x21, 0xFF, 10, 'a', 'b'}).Bytes(), cut, 1},
      {"cut after a looping block's identifier", OneFrame().Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Bytes(), cut, 1},
      {"cut in an unknown extension", OneFrame().Raw({0x21, 0x02, 5, 1, 2}).Bytes(), cut, 1},
      {"application block size 9", OneFrame().Raw({0x21, 0xFF, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}).TinyImage().Bytes(), skipped, 2},
      {"application block size 12", OneFrame().Raw({0x21, 0xFF, 12}).Text("NETSCAPE2.0x").Raw({0}).TinyImage().Bytes(), skipped, 2},
  };
  for (const auto& row : cases) {
    const LoadOutcome outcome = LoadBytes(row.bytes);
    EXPECT_EQ(outcome.error, "") << row.name;
    EXPECT_EQ(outcome.frames, row.frames) << row.name;
    // Searched for rather than compared, since other reports may come before the one expected.
    EXPECT_NE(std::find(outcome.reports.begin(), outcome.reports.end(), row.report), outcome.reports.end())
        << row.name;
  }
  // Without a picture before it, a cut file is no picture at all.
  EXPECT_EQ(LoadBytes(GifBytes().Header(1, 1).Raw({0x2C, 0, 0}).Bytes()).error, "Premature end of data");
  // A cut right after the extension introducer, with no picture before it, is fatal like the cut
  // descriptor above.
  EXPECT_EQ(LoadBytes(GifBytes().Header(1, 1).Raw({0x21}).Bytes()).error, "Premature end of data");
}

// The second picture follows an empty comment extension and has 0x77 where the image separator
// 0x2C belongs. Reading accepts it (with "Invalid extension introducer", as in the first test).
// The save must match the same file built with 0x2C.
TEST(GifReading, AToleratedSeparatorIsWrittenAsTheRealOne) {
  auto withSeparator = [](int separator) {
    return OneFrame().Raw({0x21, 0xFE, 0, separator}).Word(0).Word(0).Word(1).Word(1).Raw({0, 2, 2, 0x44, 0x01, 0}).Trailer().Bytes();
  };
  auto image = test::Load(withSeparator(0x77));
  ASSERT_EQ(image->Frames().Count(), 2);
  EXPECT_TRUE(test::BytesEqual(withSeparator(0x2C), test::Save(*image)));
}

TEST(GifReading, TenByteApplicationBlockRereadsItsLastIdentifierByte) {
  // Size 10: the eleventh identifier byte is the first data byte, read again as data.
  const auto bytes = OneFrame().Raw({0x21, 0xFF, 10}).Text("ABCDEFGH12").Raw({2, 7, 0, 0}).Bytes();
  TGIFImage image;
  ByteViewStream stream(bytes);
  image.LoadFromStream(stream);
  ASSERT_EQ(image.Frames().Count(), 2);
  // Frame 1 is the frame made only of the extension that follows the picture. Index 10 of its
  // identifier holds 2, which is also read as the first sub-block's length, so that sub-block
  // carries 7 and 0 before the terminator.
  auto& unknown = dynamic_cast<TGIFUnknownAppExtension&>(image.Frames()[1].Extensions()[0]);
  EXPECT_EQ(unknown.AppIdent()[10], 2);
  ASSERT_EQ(unknown.Blocks().size(), 1u);
  EXPECT_EQ(unknown.Blocks()[0].data, test::Bytes({7, 0}));
}

// A 2×1 screen whose frame carries three extensions read before its picture. The ANIMEXTS1.0 block
// loads as a loop block. Its sub-block id 9 masks to 1, so the little-endian 5, 0 becomes repeat
// count 5. Id 0x7B masks to 3, and that sub-block is skipped. The control block's packed byte sets
// disposal 2 in bits 2 to 4, the user input bit and the transparency bit, plus the top reserved
// bits. The delay bytes 0x34, 0x12 give 0x1234.
TEST(GifReading, ExtensionsAndTheirValues) {
  const auto bytes = GifBytes()
                         .Header(2, 1)
                         .Raw({0x21, 0xFF, 11})
                         .Text("ANIMEXTS1.0")
                         .Raw({3, 0x09, 5, 0, 6, 0x7B, 1, 2, 3, 4, 5, 0})
                         .Raw({0x21, 0xF9, 4, 0xE0 | 2 << 2 | 0x02 | 0x01, 0x34, 0x12, 1, 0})
                         .Raw({0x21, 0x01, 12, 1, 0, 2, 0, 3, 0, 4, 0, 5, 6, 7, 8, 3, 'a', 0, 'b', 0})
                         .TinyImage()
                         .Trailer()
                         .Bytes();
  DiagnosticLog log;
  auto image = test::Load(bytes, &log);
  // The reserved bits set in the control block's packed byte raise no report.
  EXPECT_TRUE(log.messages.empty());
  const TGIFSubImage& frame = image->Frames()[0];
  ASSERT_EQ(frame.Extensions().Count(), 3);
  auto& loop = dynamic_cast<TGIFAppExtNSLoop&>(frame.Extensions()[0]);
  EXPECT_EQ(loop.RepeatCount(), 5) << "sub-block id 9 counts as 1 (id & 7)";
  EXPECT_EQ(loop.PreloadSize(), 0u) << "id 0x7B is skipped";
  auto& control = *frame.ControlBlock();
  EXPECT_EQ(control.Delay(), 0x1234);
  EXPECT_EQ(control.Disposal(), 2);
  EXPECT_TRUE(control.UserInput());
  EXPECT_TRUE(frame.HasTransparency());
  auto& text = dynamic_cast<TGIFTextExtension&>(frame.Extensions()[2]);
  EXPECT_EQ(text.Lines(), std::vector<std::string>{"a"}) << "a line ends at its first zero byte";
  // Block() starts with the size byte 12, so index 12 is the last of the twelve header bytes, 8.
  EXPECT_EQ(text.Block()[12], 8);
}

// The first load runs before the registration and so shows the default: an unknown block. After
// TESTLOOP0.1 is registered as a loop class, its sub-block id 1 with 9, 0 gives repeat count 9.
TEST(GifReading, RegisteredExtensionsWinOverEarlierOnes) {
  static const TGIFAppIdent ident = {'T', 'E', 'S', 'T', 'L', 'O', 'O', 'P', '0', '.', '1'};
  const auto bytes = OneFrame().Raw({0x21, 0xFF, 11}).Text("TESTLOOP0.1").Raw({3, 1, 9, 0, 0}).Trailer().Bytes();
  EXPECT_NE(dynamic_cast<TGIFUnknownAppExtension*>(&test::Load(bytes)->Frames()[1].Extensions()[0]), nullptr);
  RegisterAppExtension(ident, TGIFAppExtNSLoop::Class);
  const auto image = test::Load(bytes);
  auto& loop = dynamic_cast<TGIFAppExtNSLoop&>(image->Frames()[1].Extensions()[0]);
  EXPECT_EQ(loop.RepeatCount(), 9);
  EXPECT_EQ(loop.AppIdent(), ident) << "a block keeps the identifier it was read with";
}

// The data sub-block of length 11 stays data. The block keeps two sub-blocks and saves back to
// identical bytes.
TEST(GifReading, AnUnknownBlocksDataIsNeverTakenForAnIdentifier) {
  // Browsers loop only for a block named NETSCAPE2.0; a data sub-block that
  // spells the name does not make a loop block.
  const auto bytes = OneFrame().Raw({0x21, 0xFF, 11}).Text("XXXXXXXX1.0").Raw({11}).Text("NETSCAPE2.0")
                         .Raw({3, 1, 0, 0, 0}).Trailer().Bytes();
  const auto image = test::Load(bytes);
  ASSERT_EQ(image->Frames().Count(), 2);
  auto& unknown = dynamic_cast<TGIFUnknownAppExtension&>(image->Frames()[1].Extensions()[0]);
  EXPECT_EQ(unknown.Blocks().size(), 2u);
  EXPECT_TRUE(test::BytesEqual(bytes, test::Save(*image)));
}

// A 65535×65535 frame would need about 4.3 billion indices, yet only a few bytes of pixel data
// follow. The load ends with a thrown "Premature end of data" and keeps no frame.
TEST(GifReading, HugeFrameInATinyFileIsRefusedBeforeAllocating) {
  const auto bytes = GifBytes().Header(1, 1).Raw({0x2C}).Word(0).Word(0).Word(65535).Word(65535)
                         .Raw({0x00, 0x02, 0x02, 0x4C, 0x01, 0x00}).Trailer().Bytes();
  const LoadOutcome outcome = LoadBytes(bytes);
  EXPECT_EQ(outcome.error, "Premature end of data");
  EXPECT_EQ(outcome.frames, 0);
}

// Every view draws on a canvas of the screen's size: a file of a few bytes
// must not ask for gigabytes of it.
TEST(GifReading, AScreenTooLargeToDrawIsRefused) {
  // A 1×1 screen holding a single 1×1 frame at (left, top). The size checked is the screen grown
  // to cover the frame: 65000 + 1 = 65001 on each side, about 4.2 billion pixels.
  const auto frameAt = [](int left, int top) {
    return GifBytes().Header(1, 1).Raw({0x2C}).Word(left).Word(top).Word(1).Word(1)
        .Raw({0x00, 0x02, 0x02, 0x4C, 0x01, 0x00}).Trailer().Bytes();
  };
  // 10000 × 10000 is exactly 100,000,000 pixels, the largest size accepted. The last row shows the
  // size error winning over the later fatal looping sub-block, and no frame is kept.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string error;
  } cases[] = {
      {"huge screen", GifBytes().Header(65535, 65535).TinyImage().Trailer().Bytes(),
       "Picture too large (65535 x 65535 pixels; at most 100 megapixels can be opened)"},
      {"first frame far out", frameAt(65000, 65000),
       "Picture too large (65001 x 65001 pixels; at most 100 megapixels can be opened)"},
      {"screen at the limit", GifBytes().Header(10000, 10000).TinyImage().Trailer().Bytes(), ""},
      {"huge screen and a fatal error after a frame",
       GifBytes().Header(65535, 65535).TinyImage().Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Raw({2, 1, 0, 0}).Bytes(),
       "Picture too large (65535 x 65535 pixels; at most 100 megapixels can be opened)"},
  };
  for (const auto& row : cases) {
    const LoadOutcome outcome = LoadBytes(row.bytes);
    EXPECT_EQ(outcome.error, row.error) << row.name;
    // A refused picture keeps no frames; an accepted one keeps its single frame.
    EXPECT_EQ(outcome.frames, row.error.empty() ? 1 : 0) << row.name;
  }
}

TEST(GifReading, TruncatedPixelDataLeavesTheRestOfTheFrameTransparent) {
  // A 100 × 100 frame whose data stops after its first pixel (1): the frame
  // stays, the other pixels take its transparent index, or when it has none
  // an index the decoded pixels do not use (0), which becomes transparent.
  for (const bool transparent : {false, true}) {
    GifBytes bytes;
    // The first pass has no graphic control block. The second sets the transparency flag with
    // index 3. The pixel data is a single one-byte sub-block with no terminator and no trailer
    // after it.
    bytes.Header(100, 100, 4);
    if (transparent)
      bytes.Raw({0x21, 0xF9, 4, 0x01, 0, 0, 3, 0});
    bytes.Raw({0x2C}).Word(0).Word(0).Word(100).Word(100).Raw({0x00, 0x02, 0x01, 0x0C});
    DiagnosticLog log;
    auto image = test::Load(bytes.Bytes(), &log);
    ASSERT_EQ(image->Frames().Count(), 1);
    const TGIFSubImage& frame = image->Frames()[0];
    ASSERT_EQ(frame.IndicesSize(), 10000u);
    EXPECT_EQ(frame.Indices()[0], 1);
    // Indices 1 and 9999, the first and last pixels not decoded, must both hold the fill.
    EXPECT_EQ(frame.Indices()[1], transparent ? 3 : 0);
    EXPECT_EQ(frame.Indices()[9999], transparent ? 3 : 0);
    EXPECT_EQ(TransparentIndexOf(frame), transparent ? 3 : 0);
    // Only the frame without its own transparent index reports that the rest of the frame was made
    // transparent.
    EXPECT_EQ(log.messages, transparent ? std::vector<std::string>{}
                                        : std::vector<std::string>{"Image data incomplete: the rest of the frame is transparent"});
  }
}

} // namespace
} // namespace avuz
