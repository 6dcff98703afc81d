// The Flash export of an animation (composited pictures): rate rules,
// frames and placements, and bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/stream.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/play_options.h"
#include "support/animation_recipe.h"
#include "support/gif_fixtures.h"
#include "support/swf_reader.h"
#include "support/temp_folder.h"
#include "swf/flash_export.h"

namespace avuz {
namespace {

using test::AddControl;
using test::Recipe;

// A screen of about nine pictures per batch of the threads and frames of
// many sizes and places over it: noise, so that compressing takes some work;
// every seventh with a table of its own, so that some pictures show more
// than 256 colours; transparent ones, every disposal, and empty frames.
std::unique_ptr<TGIFImage> ManyFrames(int count) {
  // A 200 x 160 screen whose 256 global entries all differ, because their red parts differ.
  auto image = std::make_unique<TGIFImage>();
  image->SetWidth(200);
  image->SetHeight(160);
  for (int i = 0; i < 256; ++i)
    image->GlobalMap().Append(RGB(std::uint8_t(i), std::uint8_t(i * 7), std::uint8_t(255 - i)));
  // A fixed seed, so every run builds the same frames.
  std::uint32_t noise = 12345;
  for (int f = 0; f < count; ++f) {
    // Frames 5, 16, 27 and so on are empty, 0 x 0 with a delay of 7.
    if (f % 11 == 5) {
      AddControl(test::AddFrame(*image, 0, 0, 0, 0, {}), 7, dcKeep);
      continue;
    }
    // Sizes vary with f; for example, f = 0 gives 1 x 1 and f = 1 gives 38 x 54.
    const int width = 1 + f * 37 % 200, height = 1 + f * 53 % 160;
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height));
    for (std::uint8_t& pixel : pixels) {
      // A linear congruential step. Frames with f % 3 == 0 take all 256 indices, the others only
      // the lowest 16.
      noise = noise * 1103515245u + 12345u;
      pixel = std::uint8_t(noise >> 16 & (f % 3 == 0 ? 255 : 15));
    }
    // The left edge is at 0, 1/4, 2/4, 3/4 or all of the free width, and the top at 0, 1/2 or all
    // of the free height, so each frame stays on the screen.
    TGIFSubImage& frame = test::AddFrame(*image, (200 - width) * (f % 5) / 4, (160 - height) * (f % 3) / 2, width,
                                         height, pixels);
    // Frames 3, 10, 17 and so on get a 256-entry local table, so pictures mixing them with global
    // colours can exceed 256 colours.
    if (f % 7 == 3)
      for (int i = 0; i < 256; ++i)
        frame.LocalMap().Append(RGB(std::uint8_t(i * 3 + f), std::uint8_t(i), std::uint8_t(i * 5)));
    // Delays cycle 3, 8, 13, 18, and disposals cycle through the values 0 to 3.
    AddControl(frame, 3 + f % 4 * 5, f % 4, f % 6 == 2 ? 1 : -1);
  }
  return image;
}

// Counts the non-empty frames, the number of pictures the export is expected to report.
int PlayedFrames(const TGIFImage& image) {
  int played = 0;
  for (int i = 0; i < image.Frames().Count(); ++i)
    played += !image.Frames()[i].IsEmpty();
  return played;
}

class FlashExport : public test::TempFolderTest {
protected:
  // Writes movie.swf into the test's folder, copies the export result out if asked, and reads the
  // file back.
  test::SwfFile Export(TGIFImage& image, FlashExportResult* result = nullptr) {
    const std::string path = Path("movie.swf");
    const FlashExportResult written = ExportFlashMovie(image, path);
    if (result)
      *result = written;
    return test::ReadSwfFile(path);
  }
  // Movie frames each picture takes, from the placements without move.
  static std::vector<int> FramesPerPicture(const test::SwfFile& swf) {
    std::vector<int> frames;
    for (const auto& [frame, placement] : swf.Placements()) {
      // A placement that is not a move starts a picture and each move adds a frame to it; for
      // example, new, move, new, move gives {2, 2}.
      if (!placement.Move())
        frames.push_back(0);
      ++frames.back();
    }
    return frames;
  }
  // Returns the export's error message after checking that no file was left at the target, or "no
  // error" when the export succeeds.
  std::string ErrorOf(TGIFImage& image) {
    try {
      ExportFlashMovie(image, Path("refused.swf"));
    } catch (const std::exception& error) {
      EXPECT_FALSE(std::filesystem::exists(Path("refused.swf")));
      return error.what();
    }
    return "no error";
  }
};

// Delays in GIF units, the shortest delay expected, the frame rate expected, and the movie frames
// each picture should take.
struct RateCase {
  std::vector<int> delays;
  int shortest;
  int rate;
  std::vector<int> framesPerPicture;
};

TEST_F(FlashExport, ResultsOfTheRateRules) {
  // Every expected rate is 100 over the shortest delay, truncated and never below 1: 10 gives 10,
  // 7 gives 14, 3 gives 33, 1 gives 100, and 100 or 250 give 1.
  const std::vector<RateCase> cases = {
      {{10, 10, 10}, 10, 10, {2, 2, 2}},
      {{10, 50}, 10, 10, {2, 6}},
      {{7, 7}, 7, 14, {2, 2}},
      {{3, 3}, 3, 33, {2, 2}},
      {{0, 10, 10}, 1, 100, {5, 11, 11}},
      {{-1, -1}, 100, 1, {2, 2}},
      // Left open by the design: slower than one frame a second plays at 1.
      {{250, 500}, 250, 1, {3, 6}},
  };
  for (const RateCase& rates : cases) {
    auto image = test::MakeAnimation(Recipe().Frames(int(rates.delays.size())).Delays(rates.delays));
    // The rule's two steps are checked on their own before the export uses them.
    EXPECT_EQ(ShortestDelay(*image), rates.shortest);
    EXPECT_EQ(FlashFrameRate(rates.shortest), rates.rate);
    FlashExportResult result;
    const test::SwfFile swf = Export(*image, &result);
    // The 8.8 rate read back must equal the whole-number rate exactly.
    EXPECT_EQ(swf.frameRate, rates.rate);
    EXPECT_EQ(result.frameRate, rates.rate);
    // The first delay tells which case failed.
    EXPECT_EQ(FramesPerPicture(swf), rates.framesPerPicture) << "first delay " << rates.delays[0];
  }
}

TEST_F(FlashExport, ThreeFramesOfDelay10) {
  auto image = test::MakeAnimation(Recipe().Frames(3).Width(100).Height(50).Delays({10, 10, 10}));
  FlashExportResult result;
  const test::SwfFile swf = Export(*image, &result);
  // A compressed file of version 6.
  EXPECT_EQ(swf.signature, "CWS");
  EXPECT_EQ(swf.version, 6);
  // The stored length is the size of the uncompressed file.
  EXPECT_EQ(swf.fileLength, swf.bytes.size());
  // Three pictures of two frames each, in the header and in the ShowFrame tags.
  EXPECT_EQ(swf.frameCount, 6);
  EXPECT_EQ(swf.ShowFrames(), 6);
  EXPECT_EQ(swf.frameRate, 10);
  // 100 x 50 pixels at 20 twips a pixel.
  EXPECT_EQ(swf.xmax, 2000);
  EXPECT_EQ(swf.ymax, 1000);
  EXPECT_EQ(result.pictures, 3);
  EXPECT_EQ(result.movieFrames, 6);
  const auto placements = swf.Placements();
  // One placement a movie frame, each picture taking two frames.
  ASSERT_EQ(placements.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    const auto& [frame, placement] = placements[std::size_t(i)];
    EXPECT_EQ(frame, i + 1);
    EXPECT_EQ(placement.depth, 2);
    // Shape ids 2, 2, 4, 4, 6, 6: a new even id for each picture.
    EXPECT_EQ(placement.character, 2 + i / 2 * 2);
    EXPECT_EQ(placement.Move(), i % 2 == 1);
    EXPECT_TRUE(placement.hasAlphaAdd);
    // Each picture is placed with alpha add -128 (alpha 127 in BlendOver), and the move then
    // raises it to 0, fully opaque.
    EXPECT_EQ(placement.alphaAdd, i % 2 == 0 ? -128 : 0);
  }
  // Each picture is the frame's colour.
  int picture = 0;
  for (const auto& bitmap : test::LosslessBitmaps(swf)) {
    // A one-colour picture is a format-3 bitmap with a single table entry.
    EXPECT_EQ(bitmap.format, 3);
    EXPECT_EQ(bitmap.tableSize, 1);
    EXPECT_EQ(bitmap.width, 100);
    const TColor color = image->GlobalMap().ColorAt(picture);
    // Picture n is compared at its bottom-right pixel with global entry n, as 0xRRGGBB.
    EXPECT_EQ(bitmap.ColorAt(99, 49),
              std::uint32_t(GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color)));
    ++picture;
  }
  EXPECT_EQ(picture, 3);
}

TEST_F(FlashExport, EachPictureIsTheFrameAsThePreviewShowsIt) {
  // An optimised animation: the second frame changes one pixel in the
  // middle and keeps the first frame around it.
  TGIFImage image;
  image.SetWidth(4);
  image.SetHeight(3);
  image.GlobalMap().Append(RGB(255, 0, 0));
  image.GlobalMap().Append(RGB(0, 0, 255));
  // Frame 1 is all red, index 0; frame 2 is one blue pixel, index 1, at (2, 1).
  AddControl(test::AddFrame(image, 0, 0, 4, 3, std::vector<std::uint8_t>(12, 0)), 10, dcKeep);
  AddControl(test::AddFrame(image, 2, 1, 1, 1, {1}), 10, dcKeep);
  const test::SwfFile swf = Export(image);
  const std::vector<test::SwfLosslessBitmap> bitmaps = test::LosslessBitmaps(swf);
  ASSERT_EQ(bitmaps.size(), 2u);
  // The second bitmap is the whole 4 x 3 screen, not the 1 x 1 frame.
  EXPECT_EQ(bitmaps[1].width, 4);
  EXPECT_EQ(bitmaps[1].height, 3);
  EXPECT_EQ(bitmaps[1].ColorAt(0, 0), 0xFF0000u);
  EXPECT_EQ(bitmaps[1].ColorAt(2, 1), 0x0000FFu);
  // Pixels outside the second frame keep the first frame's red.
  EXPECT_EQ(bitmaps[1].ColorAt(3, 2), 0xFF0000u);
}

TEST_F(FlashExport, TransparentPixelsShowWhite) {
  auto image = test::MakeAnimation(Recipe().Frames(2).Transparent({0}));
  const test::SwfFile swf = Export(*image);
  // The test reads the first tag as the first picture's bitmap.
  const auto first = test::ReadLosslessBitmap(swf.tags[0].body);
  // A transparent index shows the white the picture is drawn over.
  EXPECT_EQ(first.ColorAt(0, 0), 0xFFFFFFu);
}

TEST_F(FlashExport, PicturesOfMoreThan256ColoursKeepEveryColour) {
  TGIFImage image;
  image.SetWidth(16);
  image.SetHeight(17);
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i)
    all[std::size_t(i)] = std::uint8_t(i);
  // A 16 x 16 frame that uses each of the 256 indices once, one per pixel.
  auto& first = test::AddFrame(image, 0, 0, 16, 16, all, 256);
  AddControl(first, 10, dcKeep);
  // The second frame fills row 16, the row the first frame leaves bare.
  auto& second = test::AddFrame(image, 0, 16, 16, 1, std::vector<std::uint8_t>(16, 1), 2);
  AddControl(second, 10, dcKeep);
  const test::SwfFile swf = Export(image);
  const std::vector<test::SwfLosslessBitmap> bitmaps = test::LosslessBitmaps(swf);
  ASSERT_EQ(bitmaps.size(), 2u);
  // 256 colours and the white of the row not yet drawn: 257.
  EXPECT_EQ(bitmaps[0].format, 5);
  // Row 16 of the first picture is still white.
  EXPECT_EQ(bitmaps[0].ColorAt(0, 16), 0xFFFFFFu);
  const TColor c = first.LocalMap().ColorAt(255);
  // Pixel (15, 15) holds index 15 * 16 + 15 = 255.
  EXPECT_EQ(bitmaps[0].ColorAt(15, 15), std::uint32_t(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)));
}

TEST_F(FlashExport, EmptyFramesAddNothingButTheirDelaysCount) {
  auto image = test::MakeAnimation(Recipe().Frames(2).Delays({10, 10}));
  // A third frame, empty, with a delay of 5.
  AddControl(test::AddFrame(*image, 0, 0, 0, 0, {}), 5, dcKeep);
  ASSERT_TRUE(image->Frames()[2].IsEmpty());
  const test::SwfFile swf = Export(*image);
  // The empty frame's delay of 5 is the shortest, so the rate is 20 although that frame adds no
  // picture.
  EXPECT_EQ(swf.frameRate, 20);
  // 100 ms at 50 ms a frame: 2 fade steps, 3 frames per picture.
  EXPECT_EQ(FramesPerPicture(swf), (std::vector<int>{3, 3}));
}

// Zero delays give the fastest rate, 100, with 5 frames a picture and 15 in all.
TEST_F(FlashExport, DelaysOfZeroPlayAt100FramesPerSecond) {
  auto image = test::MakeAnimation(Recipe().Frames(3).Delays({0, 0, 0}));
  const test::SwfFile swf = Export(*image);
  EXPECT_EQ(swf.frameRate, 100);
  EXPECT_EQ(FramesPerPicture(swf), (std::vector<int>{5, 5, 5}));
  EXPECT_EQ(swf.frameCount, 15);
}

// A document with no frames at all.
TEST_F(FlashExport, EmptyDocumentIsRefused) {
  TGIFImage image;
  EXPECT_EQ(ErrorOf(image), "The animation has no frames: there is nothing to put in a Flash movie.");
}

// The only frame is empty, so the screen stays 0 x 0.
TEST_F(FlashExport, ScreenOfNoPixelsIsRefused) {
  TGIFImage image;
  image.GlobalMap().Append(RGB(1, 2, 3));
  AddControl(test::AddFrame(image, 0, 0, 0, 0, {}), 10, dcKeep);
  EXPECT_EQ(ErrorOf(image), "The animation is 0 x 0 pixels: a Flash movie needs a picture of at least 1 x 1 pixel.");
}

// The empty frame first adds no picture: one picture of two frames, with progress reported once
// out of a total of 1.
TEST_F(FlashExport, EmptyFramesArePassedOverAsThePreviewPassesThem) {
  TGIFImage image;
  image.SetWidth(5);
  image.SetHeight(5);
  image.GlobalMap().Append(RGB(1, 2, 3));
  AddControl(test::AddFrame(image, 0, 0, 0, 0, {}), 10, dcKeep);
  AddControl(test::AddFrame(image, 0, 0, 5, 5, std::vector<std::uint8_t>(25, 0)), 10, dcKeep);
  std::vector<std::pair<int, int>> progress;
  ExportFlashMovie(image, Path("movie.swf"), kFlashBackground,
                   [&](int done, int total) { progress.emplace_back(done, total); });
  EXPECT_EQ(test::ReadSwfFile(Path("movie.swf")).frameCount, 2);
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 1}}));

  // Only an empty frame: refused, because nothing is left to show.
  TGIFImage empty;
  empty.SetWidth(5);
  empty.SetHeight(5);
  empty.GlobalMap().Append(RGB(1, 2, 3));
  AddControl(test::AddFrame(empty, 0, 0, 0, 0, {}), 10, dcKeep);
  EXPECT_EQ(ErrorOf(empty), "Every frame of the animation is empty (0 x 0 pixels): there is nothing to show in a "
                            "Flash movie.");
}

// A 1 x 1 frame at (15999, 15999) grows the screen to 16000 x 16000, beyond both the side and the
// area limits.
TEST_F(FlashExport, ScreenBeyondWhatPlayersDrawIsRefusedBeforeAnyWork) {
  TGIFImage image;
  image.GlobalMap().Append(RGB(1, 2, 3));
  AddControl(test::AddFrame(image, 15999, 15999, 1, 1, {0}), 10, dcKeep);
  ASSERT_EQ(image.Width(), 16000);
  EXPECT_EQ(ErrorOf(image), "The animation is 16 000 x 16 000 pixels: Flash players show pictures of at most 8 191 "
                            "pixels a side and 16 777 215 pixels in all. Make the animation smaller to export it.");
  TGIFImage wide;
  wide.GlobalMap().Append(RGB(1, 2, 3));
  // 8192 x 1 passes the area limit but not the side limit.
  AddControl(test::AddFrame(wide, 8191, 0, 1, 1, {0}), 10, dcKeep);
  EXPECT_NE(ErrorOf(wide).find("8 192 x 1 pixels"), std::string::npos);
}

TEST_F(FlashExport, WideAnimationSplitsItsEdges) {
  // 4000 pixels are 80 000 twips, more than one edge record holds.
  TGIFImage image;
  image.GlobalMap().Append(RGB(1, 2, 3));
  // Edge deltas hold at most 17 signed bits, up to 65535 twips, so an 80000-twip side takes more
  // than one edge.
  AddControl(test::AddFrame(image, 0, 0, 4000, 2, std::vector<std::uint8_t>(8000, 0)), 10, dcKeep);
  const test::SwfFile swf = Export(image);
  EXPECT_EQ(swf.xmax, 80000);
  // The second tag is a shape that the reader could parse.
  ASSERT_EQ(swf.tags[1].code, 22);
}

TEST_F(FlashExport, MoreMovieFramesThanTheFieldHoldsIsRefused) {
  TGIFImage image;
  image.SetWidth(1);
  image.SetHeight(1);
  image.GlobalMap().Append(RGB(1, 2, 3));
  image.GlobalMap().Append(RGB(4, 5, 6));
  // Indices alternate 0 and 1, so each frame is a picture of two frames: 131070 in all.
  for (int i = 0; i < 65535; ++i)
    AddControl(test::AddFrame(image, 0, 0, 1, 1, {std::uint8_t(i & 1)}), 10, dcKeep);
  EXPECT_EQ(ErrorOf(image), "The Flash movie would have 131 070 frames at 10 frames per second, more than the 65 535 "
                            "a Flash movie can hold. Remove frames or make the delays more alike to export it.");
}

TEST_F(FlashExport, FramesAfterAnEmptyOneCountTowardsTheLimit) {
  // 32 768 pictures of two frames each would write a frame count of 0.
  TGIFImage image;
  image.SetWidth(1);
  image.SetHeight(1);
  image.GlobalMap().Append(RGB(1, 2, 3));
  // The empty second frame sits between the first picture and the 32767 that follow.
  AddControl(test::AddFrame(image, 0, 0, 1, 1, {0}), 10, dcKeep);
  AddControl(test::AddFrame(image, 0, 0, 0, 0, {}), 10, dcKeep);
  for (int i = 0; i < 32767; ++i)
    AddControl(test::AddFrame(image, 0, 0, 1, 1, {0}), 10, dcKeep);
  EXPECT_EQ(ErrorOf(image), "The Flash movie would have 65 536 frames at 10 frames per second, more than the 65 535 "
                            "a Flash movie can hold. Remove frames or make the delays more alike to export it.");
}

TEST_F(FlashExport, LargestMovieFitsItsFrameCount) {
  // 32 767 pictures of two frames each: 65 534 movie frames.
  TGIFImage image;
  image.SetWidth(1);
  image.SetHeight(1);
  image.GlobalMap().Append(RGB(1, 2, 3));
  image.GlobalMap().Append(RGB(4, 5, 6));
  // 32767 alternating pictures give 65534 frames, one under the limit.
  for (int i = 0; i < 32767; ++i)
    AddControl(test::AddFrame(image, 0, 0, 1, 1, {std::uint8_t(i & 1)}), 10, dcKeep);
  FlashExportResult result;
  const test::SwfFile swf = Export(image, &result);
  EXPECT_EQ(swf.frameCount, 65534);
  EXPECT_EQ(result.pictures, 32767);
  // The last shape's id is the largest a 16-bit id holds less one.
  EXPECT_EQ(swf.Placements().back().second.character, 65534);
}

// Both the composited and the dithered movies must be byte for byte the same on 1, 2, 3 and 8
// threads, and must report progress 1 to played in order.
TEST_F(FlashExport, MovieIsTheSameOnAnyNumberOfThreads) {
  // Dithered pictures come from the painter, the others from the compositor.
  auto dithered = ManyFrames(30);
  // Sets poDither and clears poDitherOnPaletteDisplay.
  dithered->SetPlayOptions((dithered->PlayOptions() | poDither) & ~poDitherOnPaletteDisplay);
  // 80 composited frames and 30 dithered ones.
  std::unique_ptr<TGIFImage> images[] = {ManyFrames(80), std::move(dithered)};
  for (const auto& image : images) {
    SCOPED_TRACE(ShouldDither(image->PlayOptions()) ? "dithered" : "composited");
    // Progress totals count only non-empty frames.
    const int played = PlayedFrames(*image);
    std::vector<int> everyPicture;
    for (int done = 1; done <= played; ++done)
      everyPicture.push_back(done);
    std::vector<std::uint8_t> alone;
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(threads);
      const std::string path = Path("movie" + std::to_string(threads) + ".swf");
      std::vector<int> progress;
      const FlashExportResult result = ExportFlashMovie(
          *image, path, kFlashBackground,
          [&](int done, int total) {
            EXPECT_EQ(total, played);
            progress.push_back(done);
          },
          threads);
      EXPECT_EQ(progress, everyPicture);
      EXPECT_EQ(result.pictures, played);
      const std::vector<std::uint8_t> movie = ReadWholeFile(path);
      // The file written on one thread is the reference for the others.
      if (threads == 1) {
        alone = movie;
        // The pictures of more than 256 colours are there (dithering leaves
        // the web palette's 216).
        int direct = 0;
        for (const test::SwfLosslessBitmap& bitmap : test::LosslessBitmaps(test::ReadSwfFile(path)))
          direct += bitmap.format == 5;
        // Only the composited movie is expected to hold format-5 bitmaps.
        EXPECT_EQ(direct > 0, !ShouldDither(image->PlayOptions()));
      } else {
        EXPECT_TRUE(movie == alone) << "the movie differs from the one written on one thread";
      }
    }
  }
}

// The progress callback throws at picture 23. Whatever the thread count, the export must stop
// after exactly 23 calls, pass the exception on unchanged and leave no file.
TEST_F(FlashExport, FailureEndsTheExportAtTheSamePictureOnAnyNumberOfThreads) {
  auto image = ManyFrames(60);
  for (unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE(threads);
    std::vector<int> progress;
    try {
      ExportFlashMovie(
          *image, Path("failed.swf"), kFlashBackground,
          [&](int done, int) {
            progress.push_back(done);
            if (done == 23)
              throw std::runtime_error("stopped at 23");
          },
          threads);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "stopped at 23");
    }
    EXPECT_EQ(progress.size(), 23u);
    EXPECT_EQ(progress.back(), 23);
    EXPECT_FALSE(std::filesystem::exists(Path("failed.swf")));
  }
}

// A refused export, here of an empty document, must leave a file already at the path untouched.
TEST_F(FlashExport, RefusalLeavesAnExistingFileAsItWas) {
  const std::string path = Path("kept.swf");
  {
    std::ofstream old(path, std::ios::binary);
    old << "old movie";
  }
  TGIFImage image;
  // Refusal is expected as std::runtime_error.
  EXPECT_THROW(ExportFlashMovie(image, path), std::runtime_error);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old movie");
}

} // namespace
} // namespace avuz
