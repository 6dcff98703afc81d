/*
 * Tests ConvertAviToGif and AviFrameDelay on fixture clips, reporting through RecordingProgress.
 * RecordingProgress keeps every progress text, the maximum and the step count, and can answer
 * Cancel after a chosen number of texts. The checks cover the frames' pixels, delays, loop and
 * comment extensions, the palette settings and the exact order of progress texts.
 * SequentialConversion repeats the import's steps one frame at a time on the calling thread, and
 * the threaded conversion must save to the same bytes. Further tests cover an oversized header, a
 * cut file and cancelling after each text.
 */
#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/stream.h"
#include "gif/animation_edits.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_text_blocks.h"
#include "optimize/color_map_optimizer.h"
#include "support/avi_fixtures.h"
#include "support/byte_compare.h"
#include "support/expect_gif_error.h"
#include "support/temp_folder.h"
#include "video/avi_reader.h"
#include "video/avi_to_gif.h"
#include "video/packed_dib.h"

namespace avuz {
namespace {

using test::AviRecipe;

// Records the texts and answers Cancel once `cancelAt` texts were reported.
class RecordingProgress final : public TAviProgress {
public:
  explicit RecordingProgress(std::size_t cancelAt = SIZE_MAX) : cancelAt_(cancelAt) {}
  void Report(const std::string& text) override { texts.push_back(text); }
  void SetMaximum(int value) override { maximum = value; }
  void Step() override { ++steps; }
  // Cancel becomes true once cancelAt texts are in, e.g. cancelAt 1 cancels right after the first
  // text; the SIZE_MAX default is never reached by these tests.
  bool Cancelled() override { return texts.size() >= cancelAt_; }

  std::vector<std::string> texts;
  int maximum = -1;
  int steps = 0;

private:
  std::size_t cancelAt_;
};

TEST(AviFrameDelayTest, RoundsHalfAwayFromZeroAndKeeps16Bits) {
  struct Case {
    std::uint32_t scale, rate;
    int delay;
  };
  // The delay in hundredths of a second is 100 × scale / rate. 1/15 gives 6.67, kept as 7; 1/8
  // gives 12.5, rounded away from zero to 13; 1/2000 gives 0.05, kept as 0; 1000/1 gives 100000,
  // clamped to 65535. The rate-0 cases with scales 250 and 99 expect 2 and 0.
  for (const Case& c : {Case{1, 25, 4}, Case{1, 15, 7}, Case{1001, 30000, 3}, Case{250, 0, 2}, Case{1, 8, 13},
                        Case{2, 3, 67}, Case{1, 2000, 0}, Case{99, 0, 0}, Case{1000, 1, 65535},
                        Case{0xFFFFFFFF, 1, 65535}})
    EXPECT_EQ(AviFrameDelay(c.scale, c.rate), c.delay) << c.scale << "/" << c.rate;
}

class AviToGifTest : public test::TempFolderTest {
protected:
  std::string Write(const AviRecipe& recipe, const std::string& name = "clip.avi") {
    const std::string path = Path(name);
    test::WriteTestAvi(path, recipe);
    return path;
  }
};

// Looks the pixel's index up in the colour map the frame actually uses.
TColor FrameColor(TGIFSubImage& frame, int x, int y) { return frame.EffectiveMap().ColorAt(frame.PixelAt(x, y)); }

// The source's web-safe colours pass the web palette unchanged.
TEST_F(AviToGifTest, EveryVideoFrameBecomesALoopingFrameWithTheRateAsDelay) {
  AviRecipe recipe;
  recipe.frames = 5;
  recipe.rate = 15;
  const std::string path = Write(recipe);
  TGIFImage image;
  RecordingProgress progress;
  ConvertAviToGif(image, path, progress);

  ASSERT_EQ(image.Frames().Count(), 5);
  EXPECT_EQ(image.Width(), 32);
  EXPECT_EQ(image.Height(), 24);
  // The conversion leaves the image set to the web palette with Floyd-Steinberg dithering.
  EXPECT_EQ(image.PaletteMethod, pmNetscape216);
  EXPECT_EQ(image.DitherStyle, dsFloydSteinberg);
  for (int i = 0; i < 5; ++i) {
    TGIFSubImage& frame = image.Frames()[i];
    EXPECT_EQ(frame.Left(), 0);
    EXPECT_EQ(frame.Top(), 0);
    ASSERT_NE(frame.ControlBlock(), nullptr);
    // Rate 15 gives 100 / 15 = 6.67, rounded to 7.
    EXPECT_EQ(frame.ControlBlock()->Delay(), 7);
    // Only the first frame carries the loop extension.
    EXPECT_EQ(LoopBlockCount(frame), i == 0 ? 1 : 0);
    const Bitmap source = test::AviSourcePicture(recipe, i);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(FrameColor(frame, x, y), source.Pixel(x, y)) << "frame " << i << " at " << x << "," << y;
  }
  // A repeat count of 0 loops for ever.
  EXPECT_EQ(LoopBlock(image.Frames()[0])->RepeatCount(), 0);
  const TGIFExtensionList& extensions = image.Frames()[0].Extensions();
  // The empty comment is added after the palette optimisation, so it is frame 0's last extension.
  const auto* comment = dynamic_cast<const TGIFCommentExtension*>(&extensions[extensions.Count() - 1]);
  ASSERT_NE(comment, nullptr);
  EXPECT_TRUE(comment->Lines().empty());

  // With five frames, the maximum is the last index, 4, and each frame adds one step.
  EXPECT_EQ(progress.maximum, 4);
  EXPECT_EQ(progress.steps, 5);
  const std::vector<std::string> opening = {"Opening AVI file...",
                                            "Opening AVI data stream...",
                                            "Scanning AVI data stream info...",
                                            "Getting AVI data stream format...",
                                            "Reading AVI start stream...",
                                            "Reading AVI frames...",
                                            "Decompressing AVI frames (Total 4)...",
                                            "Reading frame palette...",
                                            "Creating GIF frame 0..."};
  ASSERT_GE(progress.texts.size(), opening.size());
  EXPECT_EQ(std::vector<std::string>(progress.texts.begin(), progress.texts.begin() + opening.size()), opening);
  // Each frame reports its creation, and the palette optimisation follows the last one.
  EXPECT_EQ(progress.texts[progress.texts.size() - 2], "Creating GIF frame 4...");
  EXPECT_EQ(progress.texts.back(), "Optimizing GIF color palette...");
}

TEST_F(AviToGifTest, PaletteVideoKeepsItsColoursExactly) {
  AviRecipe recipe;
  recipe.pixelFormat = "pal8";
  recipe.frames = 3;
  TGIFImage image;
  RecordingProgress progress;
  ConvertAviToGif(image, Write(recipe), progress);
  ASSERT_EQ(image.Frames().Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const Bitmap source = test::AviSourcePicture(recipe, i);
    // Samples every fifth row and column, 5 × 7 points per frame.
    for (int y = 0; y < 24; y += 5)
      for (int x = 0; x < 32; x += 5)
        ASSERT_EQ(FrameColor(image.Frames()[i], x, y), source.Pixel(x, y)) << "frame " << i;
  }
}

TEST_F(AviToGifTest, OneFrameVideoCarriesLoopAndDelay) {
  AviRecipe recipe;
  recipe.frames = 1;
  TGIFImage image;
  RecordingProgress progress;
  ConvertAviToGif(image, Write(recipe), progress);
  ASSERT_EQ(image.Frames().Count(), 1);
  EXPECT_NE(LoopBlock(image.Frames()[0]), nullptr);
  ASSERT_NE(image.Frames()[0].ControlBlock(), nullptr);
  // The default recipe's delay is 4, the value AviFrameDelay(1, 25) gives.
  EXPECT_EQ(image.Frames()[0].ControlBlock()->Delay(), 4);
  EXPECT_NE(std::find(progress.texts.begin(), progress.texts.end(), "Decompressing AVI frames (Total 0)..."),
            progress.texts.end());
}

TEST_F(AviToGifTest, OtherExtensionsAreReadAsAvi) {
  Write(AviRecipe{}, "clip.avi");
  TGIFImage image;
  RecordingProgress progress;
  // No clip.mpg was written, yet four frames come from clip.avi; other.mpg has no other.avi beside
  // it and fails to open.
  ConvertAviToGif(image, Path("clip.mpg"), progress);
  EXPECT_EQ(image.Frames().Count(), 4);
  TGIFImage other;
  EXPECT_GIF_ERROR(ConvertAviToGif(other, Path("other.mpg"), progress), "Failed to open AVI file");
  // A camera's upper-case name is an AVI name already.
  Write(AviRecipe{}, "MVI_0001.AVI");
  TGIFImage camera;
  ConvertAviToGif(camera, Path("MVI_0001.AVI"), progress);
  EXPECT_EQ(camera.Frames().Count(), 4);
}

// A header claiming more frames than memory should hold is refused before
// any frame is read.
TEST_F(AviToGifTest, RefusesVideosBeyondThePixelBudget) {
  const std::string path = Write(AviRecipe{});
  std::vector<std::uint8_t> file = test::ReadFileBytes(path);
  // Offset 32 of the stream header is the length field: 2,000,000 frames of 32 × 24 make
  // 1,536,000,000 pixels.
  test::Put32(file, test::ChunkDataOffset(file, "strh") + 32, 2'000'000);
  test::WriteFileBytes(path, file);
  TGIFImage image;
  RecordingProgress progress;
  EXPECT_GIF_ERROR(ConvertAviToGif(image, path, progress),
                   "AVI video too large to import (2000000 frames of 32 x 24 pixels)");
  // No step was taken, so the refusal came before any frame.
  EXPECT_EQ(progress.steps, 0);
}

// The conversion straight through, one frame after the other on this
// thread, as the import's steps describe it.
std::vector<std::uint8_t> SequentialConversion(const std::string& path) {
  TGIFImage image;
  image.PaletteMethod = pmNetscape216;
  image.DitherStyle = dsFloydSteinberg;
  AviReader reader(path);
  reader.OpenStream();
  const AviStreamInfo info = reader.StreamInfo();
  const std::vector<std::uint8_t> format = reader.ReadFormat();
  reader.BeginStreaming();
  reader.OpenDecoder();
  for (std::int64_t position = info.Start; position < info.Start + info.Length; ++position) {
    const std::span<std::uint8_t> frame = reader.GetFrame(position);
    // The format read before streaming began goes into OverlayFormatColors with each frame before
    // the frame becomes a bitmap.
    OverlayFormatColors(frame, format);
    Bitmap picture = PackedDibToBitmap(frame);
    TGIFSubImage& added = image.Frames()[image.AddFrame(picture)];
    // The loop extension goes on the first frame as soon as it exists, ahead of its graphic
    // control block.
    if (position == info.Start)
      AddLoopExtension(image, 0, 0);
    auto control = std::make_unique<TGIFGraphicControlExtension>(added);
    control->SetDelay(std::uint16_t(AviFrameDelay(info.Scale, info.Rate)));
    added.Extensions().Add(std::move(control));
  }
  // The optimizer runs before the empty comment is added, the same order the conversion's own
  // extensions show.
  RunColorMapOptimizer(image);
  image.Frames()[0].Extensions().Add(std::make_unique<TGIFCommentExtension>(image.Frames()[0]));
  MemoryStream bytes;
  image.SaveToStream(bytes);
  return bytes.Bytes();
}

// Frames decoded and reduced ahead on other threads make the same file.
TEST_F(AviToGifTest, SameBytesAsTheSequentialConversion) {
  const auto noise = [](int index) {
    Bitmap picture(37, 21, PixelFormat::Bits24);
    // The seed differs per frame; the top four bits of each linear congruential step add 0 to 15
    // to a smooth gradient.
    std::uint32_t state = 7u + std::uint32_t(index);
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < 3 * picture.Width(); ++x) {
        state = state * 1664525u + 1013904223u;
        picture.ScanLine(y)[x] = std::uint8_t(x * 3 + y * 5 + index * 9 + int(state >> 28));
      }
    return picture;
  };
  struct Case {
    const char* codec;
    const char* pixelFormat;
    int width, height;
    bool noisy;
  };
  // 37 pixels make 111-byte rows, not a multiple of four as DIB rows are stored; each case
  // converts 13 frames.
  for (const Case& c : {Case{"mjpeg", "yuvj420p", 64, 48, false}, Case{"rawvideo", "bgr24", 37, 21, true},
                        Case{"rawvideo", "pal8", 32, 24, false}, Case{"mpeg4", "yuv420p", 48, 32, false}}) {
    SCOPED_TRACE(std::string(c.codec) + " " + c.pixelFormat);
    AviRecipe recipe;
    recipe.codec = c.codec;
    recipe.pixelFormat = c.pixelFormat;
    recipe.width = c.width;
    recipe.height = c.height;
    recipe.frames = 13;
    if (c.noisy)
      recipe.picture = noise;
    const std::string path = Write(recipe);
    TGIFImage image;
    RecordingProgress progress;
    ConvertAviToGif(image, path, progress);
    MemoryStream bytes;
    image.SaveToStream(bytes);
    // The threaded result must match the sequential one byte for byte.
    EXPECT_TRUE(test::BytesEqual(SequentialConversion(path), bytes.Bytes()));
  }
}

// A frame that fails to decode ends the conversion with its message after
// the frames before it were added.
TEST_F(AviToGifTest, FrameFailureKeepsTheFramesBefore) {
  AviRecipe recipe;
  recipe.frames = 6;
  const std::string path = Write(recipe);
  std::vector<std::uint8_t> file = test::ReadFileBytes(path);
  // Keeps the movi list type and exactly three chunks, 4 + 3 × (8 + 2304) = 6940 bytes, so the
  // fourth frame fails.
  file.resize(test::ChunkDataOffset(file, "movi") + 4 + 3 * (8 + 32 * 24 * 3));
  test::WriteFileBytes(path, file);
  TGIFImage image;
  RecordingProgress progress;
  EXPECT_GIF_ERROR(ConvertAviToGif(image, path, progress), "Failed to decompress AVI frame");
  EXPECT_EQ(image.Frames().Count(), 3);
  // Frames 0 to 2 were created before the failure.
  EXPECT_EQ(progress.texts.back(), "Creating GIF frame 2...");
}

// Cancel seen from each text on: the conversion stops at its next check,
// adds no frame beyond the one in hand and leaves the palette alone.
TEST_F(AviToGifTest, CancelStopsAtEveryStep) {
  AviRecipe recipe;
  recipe.frames = 3;
  const std::string path = Write(recipe);
  RecordingProgress full;
  {
    TGIFImage image;
    // A run that is never cancelled records the full list of texts for comparison.
    ConvertAviToGif(image, path, full);
  }
  // Cancels after each text in turn except the last.
  for (std::size_t cancelAt = 1; cancelAt < full.texts.size(); ++cancelAt) {
    TGIFImage image;
    RecordingProgress progress(cancelAt);
    ConvertAviToGif(image, path, progress);
    // At most one text may follow the point where Cancel first answers true.
    ASSERT_LE(progress.texts.size(), cancelAt + 1) << "cancelled after " << full.texts[cancelAt - 1];
    EXPECT_TRUE(std::equal(progress.texts.begin(), progress.texts.end(), full.texts.begin()));
    EXPECT_NE(progress.texts.back(), "Optimizing GIF color palette...");
    // Step counts the added frames, so the two numbers must agree.
    EXPECT_EQ(image.Frames().Count(), progress.steps);
  }
}

} // namespace
} // namespace avuz
