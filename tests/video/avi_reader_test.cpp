/*
 * Checks AviReader against small AVI clips that the fixtures write into a temporary folder from an
 * AviRecipe, some with bytes patched afterwards. Every test drives the reader in one order:
 * OpenStream, then StreamInfo or ReadFormat, then BeginStreaming and OpenDecoder, and only then
 * GetFrame. Decoded frames are compared pixel by pixel with the recipe's source pictures. A
 * parameterised suite covers several codecs, each with its own tolerance, and the file fixture
 * covers broken files, dropped frames, row order, a later stream start and reading from memory.
 */
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/avi_fixtures.h"
#include "support/expect_gif_error.h"
#include "support/temp_folder.h"
#include "video/avi_reader.h"
#include "video/packed_dib.h"

namespace avuz {
namespace {

using test::AviRecipe;

// Colour distance, largest channel difference.
int Distance(TColor a, TColor b) {
  // Largest of the three absolute channel differences, so (10,20,30) against (13,18,30) gives 3,
  // and 0 means the colours match exactly.
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}

// Largest difference over the pixels of two pictures of the same size.
int PictureDistance(const Bitmap& a, const Bitmap& b) {
  // Walks only a's size, so b must be at least as large; identical pictures give 0.
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      worst = std::max(worst, Distance(a.Pixel(x, y), b.Pixel(x, y)));
  return worst;
}

// GetFrame yields a packed DIB, and converting it at once gives a Bitmap that can be compared with
// the source picture.
Bitmap FrameAt(AviReader& reader, std::int64_t position) { return PackedDibToBitmap(reader.GetFrame(position)); }

struct CodecCase {
  const char* codec;
  const char* pixelFormat;
  // Header rate and scale, giving rate / scale frames per second, e.g. 30000 / 1001 for about
  // 29.97.
  int rate;
  int scale;
  // Largest channel difference a lossy codec may leave.
  int tolerance;
  // Number of B-frames asked of the encoder; only the second mpeg4 case sets it.
  int bFrames = 0;
};

class AviReaderTest : public test::TempFolderTest, public ::testing::WithParamInterface<CodecCase> {};

// Every codec: the header's rate and length, frames upright and in order,
// 8 bits only for palette video.
TEST_P(AviReaderTest, DecodesEveryFrameUprightInOrder) {
  const CodecCase& c = GetParam();
  AviRecipe recipe;
  recipe.codec = c.codec;
  recipe.pixelFormat = c.pixelFormat;
  recipe.rate = c.rate;
  recipe.scale = c.scale;
  recipe.bFrames = c.bFrames;
  recipe.frames = 5;
  const std::string path = Path("clip.avi");
  test::WriteTestAvi(path, recipe);

  AviReader reader(path);
  reader.OpenStream();
  const AviStreamInfo& info = reader.StreamInfo();
  // Compares the ratios by cross-multiplying, so a header storing 60000/2002 for 30000/1001 still
  // passes: 60000 × 1001 equals 2002 × 30000.
  EXPECT_EQ(std::int64_t(info.Rate) * c.scale, std::int64_t(info.Scale) * c.rate);
  EXPECT_EQ(info.Start, 0);
  EXPECT_EQ(info.Length, 5);
  EXPECT_EQ(info.Width, 32);
  EXPECT_EQ(info.Height, 24);
  // BeginStreaming and OpenDecoder both come before the first GetFrame.
  reader.BeginStreaming();
  reader.OpenDecoder();
  for (int i = 0; i < 5; ++i) {
    const Bitmap frame = FrameAt(reader, i);
    const Bitmap source = test::AviSourcePicture(recipe, i);
    ASSERT_EQ(frame.Width(), 32);
    ASSERT_EQ(frame.Height(), 24);
    // Only pal8 video is expected as 8-bit; every other format, rgb555le included, comes out as
    // 24-bit.
    EXPECT_EQ(frame.Format(), std::string(c.pixelFormat) == "pal8" ? PixelFormat::Bits8 : PixelFormat::Bits24);
    EXPECT_LE(PictureDistance(frame, source), c.tolerance) << c.codec << " frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, AviReaderTest,
                         ::testing::Values(CodecCase{"rawvideo", "bgr24", 25, 1, 0},
                                           CodecCase{"rawvideo", "pal8", 15, 1, 0},
                                           CodecCase{"mjpeg", "yuvj420p", 30000, 1001, 40},
                                           CodecCase{"mpeg4", "yuv420p", 25, 1, 40},
                                           // Decoded later than their chunks come: each still at its own position.
                                           CodecCase{"mpeg4", "yuv420p", 25, 1, 40, 2},
                                           CodecCase{"msvideo1", "rgb555le", 15, 1, 8},
                                           CodecCase{"cinepak", "rgb24", 25, 1, 60}),
                         [](const auto& info) {
                           // Without the "_bframes" suffix, both mpeg4 yuv420p cases would get the
                           // name mpeg4_yuv420p, and parameter names must be unique.
                           return std::string(info.param.codec) + "_" + info.param.pixelFormat +
                                  (info.param.bFrames ? "_bframes" : "");
                         });

class AviFilesTest : public test::TempFolderTest {
protected:
  // The raw clip of the recipe, changed by edit, written as name.
  std::string Variant(const std::string& name, const std::function<void(std::vector<std::uint8_t>&)>& edit,
                      const AviRecipe& recipe = {}) {
    // The default recipe gives the 32 × 24 clip that the byte counts below assume, with 32 × 24 ×
    // 3 = 2304 bytes per frame; source.avi is rewritten on every call.
    test::WriteTestAvi(Path("source.avi"), recipe);
    std::vector<std::uint8_t> file = test::ReadFileBytes(Path("source.avi"));
    edit(file);
    test::WriteFileBytes(Path(name), file);
    return Path(name);
  }
};

// Every step the import takes, as far as the file lets it.
void ReadEveryFrame(AviReader& reader) {
  // Unlike the codec test, this also calls ReadFormat, so each broken file below must throw from
  // one of these calls.
  reader.OpenStream();
  const AviStreamInfo info = reader.StreamInfo();
  reader.ReadFormat();
  reader.BeginStreaming();
  reader.OpenDecoder();
  // Positions run from Start to Start + Length - 1, e.g. 5 to 8 for Start 5 and Length 4.
  for (std::int64_t position = info.Start; position < info.Start + info.Length; ++position)
    reader.GetFrame(position);
}

void ReadEveryFrame(const std::string& path) {
  AviReader reader(path);
  ReadEveryFrame(reader);
}

TEST_F(AviFilesTest, BadFilesFailAtTheStepThatMeetsTheFault) {
  struct Case {
    const char* name;
    std::string path;
    const char* message;
  };
  AviRecipe audioOnly;
  audioOnly.video = false;
  audioOnly.audio = true;
  // Leaves the bytes unchanged, so the audio-only clip fails only for having no video stream.
  const auto keep = [](std::vector<std::uint8_t>&) {};
  // Each Variant call writes its file while the array is built; "missing" names a file never
  // written. "frames cut" keeps 3000 bytes after the movi data start: the 4-byte list type and one
  // 2312-byte chunk leave 684 bytes of the second chunk. "frames missing" keeps 4 + 2 × 2312 =
  // 4628 bytes.
  const Case cases[] = {
      {"missing", Path("missing.avi"), "Failed to open AVI file"},
      {"text", Variant("text.avi", [](auto& file) { file.assign({'h', 'e', 'l', 'l', 'o'}); }),
       "Failed to open AVI file"},
      {"gif named avi", Variant("gif.avi", [](auto& file) { file.assign({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}); }),
       "Failed to open AVI file"},
      {"header cut", Variant("cut-header.avi", [](auto& file) { file.resize(100); }), "Failed to open AVI file"},
      {"audio only", Variant("audio.avi", keep, audioOnly), "Failed to open AVI stream"},
      {"no decoder", Variant("zzzz.avi", [](auto& file) {
         // Offset 4 of the stream header and offset 16 of the format hold the handler and
         // compression codes in the standard AVI and BITMAPINFOHEADER layouts. Both get the same
         // unknown code, so the file opens but no decoder starts.
         test::Put32(file, test::ChunkDataOffset(file, "strh") + 4, 0x5A5A5A5A);
         test::Put32(file, test::ChunkDataOffset(file, "strf") + 16, 0x5A5A5A5A);
       }),
       "Failed to start AVI decompression"},
      {"huge", Variant("huge.avi", [](auto& file) {
         // Width 100000 and height -100000 describe a top-down picture of 10^10 pixels, which the
         // decoder start refuses.
         test::Put32(file, test::ChunkDataOffset(file, "strf") + 4, 100000);
         test::Put32(file, test::ChunkDataOffset(file, "strf") + 8, std::uint32_t(-100000));
       }),
       "Failed to start AVI decompression"},
      {"frames cut", Variant("cut-frames.avi", [](auto& file) { file.resize(test::ChunkDataOffset(file, "movi") + 3000); }),
       "Failed to decompress AVI frame"},
      // Whole frames missing: the file ends where a frame's chunk would start.
      {"frames missing", Variant("missing-frames.avi", [](auto& file) { file.resize(test::ChunkDataOffset(file, "movi") + 4 + 2 * (8 + 32 * 24 * 3)); }),
       "Failed to decompress AVI frame"},
  };
  // The message names the step in ReadEveryFrame at which each broken file stops.
  for (const Case& c : cases)
    EXPECT_GIF_ERROR(ReadEveryFrame(c.path), c.message) << c.name;
}

// A variable-rate file records the frames it dropped; each position still
// yields the frame shown there.
TEST_F(AviFilesTest, DroppedFramesRepeatTheFrameBefore) {
  AviRecipe recipe;
  recipe.frames = 4;
  // Positions 2 and 3 have no chunk, and the header length becomes 6, the last position plus one.
  recipe.positions = {0, 1, 4, 5};
  test::WriteTestAvi(Path("dropped.avi"), recipe);
  AviReader reader(Path("dropped.avi"));
  reader.OpenStream();
  EXPECT_EQ(reader.StreamInfo().Length, 6);
  reader.BeginStreaming();
  reader.OpenDecoder();
  // Source picture expected at each position: 2 and 3 repeat frame 1, the last one stored before
  // them.
  const int sourceOf[] = {0, 1, 1, 1, 2, 3};
  for (int position = 0; position < 6; ++position)
    EXPECT_EQ(PictureDistance(FrameAt(reader, position), test::AviSourcePicture(recipe, sourceOf[position])), 0)
        << "position " << position;
  // Asking again from the start reads the stream again.
  EXPECT_EQ(PictureDistance(FrameAt(reader, 0), test::AviSourcePicture(recipe, 0)), 0);
}

// Rows stored bottom-up (a positive height) and top-down (negative, as
// FFmpeg writes them) both come out upright.
TEST_F(AviFilesTest, BottomUpRowsComeOutUpright) {
  const std::string path = Variant("bottom-up.avi", [](auto& file) {
    const std::size_t format = test::ChunkDataOffset(file, "strf");
    // Offset 8 of the format is the height; storing +24 where the fixture wrote a negative height
    // makes the reader take the same rows as bottom-up.
    test::Put32(file, format + 8, 24);
  });
  AviReader reader(path);
  reader.OpenStream();
  reader.BeginStreaming();
  reader.OpenDecoder();
  const Bitmap frame = FrameAt(reader, 0);
  const Bitmap source = test::AviSourcePicture(AviRecipe{}, 0);
  // The rows written top-down now read bottom-up: the picture is upside down.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(frame.Pixel(x, y), source.Pixel(x, 23 - y));
}

TEST_F(AviFilesTest, StreamStartingLaterReadsItsOwnPositions) {
  const std::string path = Variant("start5.avi", [](auto& file) {
    // Offset 28 of the stream header is the start field; with 5 there, the default 4 frames sit at
    // positions 5 to 8 and must still be source pictures 0 to 3.
    test::Put32(file, test::ChunkDataOffset(file, "strh") + 28, 5);
  });
  AviReader reader(path);
  reader.OpenStream();
  EXPECT_EQ(reader.StreamInfo().Start, 5);
  EXPECT_EQ(reader.StreamInfo().Length, 4);
  reader.BeginStreaming();
  reader.OpenDecoder();
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(PictureDistance(FrameAt(reader, 5 + i), test::AviSourcePicture(AviRecipe{}, i)), 0) << i;
}

TEST_F(AviFilesTest, ReadsFromMemoryAsFromAFile) {
  AviRecipe recipe;
  recipe.codec = "mjpeg";
  recipe.pixelFormat = "yuvj420p";
  test::WriteTestAvi(Path("clip.avi"), recipe);
  const std::vector<std::uint8_t> bytes = test::ReadFileBytes(Path("clip.avi"));
  AviReader fromFile(Path("clip.avi"));
  AviReader fromMemory(bytes);
  // Both readers take the full sequence first, and then each position is asked for again from 0.
  ReadEveryFrame(fromFile);
  ReadEveryFrame(fromMemory);
  for (int i = 0; i < recipe.frames; ++i) {
    const std::span<std::uint8_t> a = fromFile.GetFrame(i);
    // The comparison covers the whole packed DIB, header included.
    const std::vector<std::uint8_t> copy(a.begin(), a.end());
    const std::span<std::uint8_t> b = fromMemory.GetFrame(i);
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), b.begin(), b.end())) << i;
  }
}

} // namespace
} // namespace avuz
