/*
 * Tests for exporting chosen frames of an animation as separate JPEG, BMP, GIF or PNG files. Most
 * tests build a small layered animation, call ExportFrames, and read the written files back with
 * libjpeg, libpng, ReadBmp or TGIFImage. The pixels they read are compared with Expected, which
 * models the composited preview. Each file name is the base name plus "GA1" plus the frame index,
 * so frame 2 of anim.jpg becomes animGA12.jpg. The failure tests run the export in a forked child,
 * so dropping privileges or lowering the file size limit never touches the test process itself.
 */
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>

#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/stream.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "gif/play_options.h"
#include "imaging/frame_writers.h"
#include "imaging/jpeg_writer.h"
#include "optimize/frame_export.h"
#include "raster/bmp_reader.h"
#include "support/gif_fixtures.h"
#include "support/temp_folder.h"

namespace avuz {
namespace {

namespace fs = std::filesystem;

// Holds a decoded picture in one layout for both decoders, so tests compare pixels the same way
// whatever the file format.
struct Decoded {
  int width = 0;
  int height = 0;
  int components = 0;
  bool progressive = false;
  // Row after row, components bytes per pixel.
  std::vector<std::uint8_t> pixels;
  // The offset is (y * width + x) * components: at width 6 with 3 components, pixel (1, 1) starts
  // at byte 21. One-component grey is spread to three equal channels, and a fourth (alpha) byte is
  // ignored.
  TColor At(int x, int y) const {
    const std::uint8_t* p = &pixels[std::size_t((y * width + x) * components)];
    return components == 1 ? RGB(p[0], p[0], p[0]) : RGB(p[0], p[1], p[2]);
  }
};

// Uses libjpeg's standard error manager. A bad header is only recorded by EXPECT_EQ, so decoding
// carries on after it.
Decoded DecodeJpeg(const std::vector<std::uint8_t>& bytes) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  EXPECT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
  Decoded decoded;
  // Asked after the header is read and before decompression starts; true means a progressive file.
  decoded.progressive = jpeg_has_multiple_scans(&info);
  jpeg_start_decompress(&info);
  decoded.width = int(info.output_width);
  decoded.height = int(info.output_height);
  decoded.components = info.output_components;
  // The buffer is sized once from the output dimensions; each scanline is then read straight into
  // its own row offset.
  decoded.pixels.resize(std::size_t(decoded.width * decoded.height * decoded.components));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &decoded.pixels[std::size_t(info.output_scanline) * decoded.width * decoded.components];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return decoded;
}

// Uses libpng's simplified API, which converts any source (grey, palette or colour) to the format
// requested.
Decoded DecodePng(const std::vector<std::uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  // Must be set before PNG_IMAGE_SIZE on the next line, which sizes the buffer from image.format:
  // 4 bytes per pixel with alpha. A row stride of 0 below means rows are packed.
  image.format = PNG_FORMAT_RGBA;
  Decoded decoded{int(image.width), int(image.height), 4, false, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr));
  return decoded;
}

// Each channel is checked on its own rather than summed. At tolerance 60, (200, 0, 0) is near red,
// since 55 <= 60, but (190, 0, 0) is not.
bool Near(TColor a, TColor b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

constexpr TColor kRed = RGB(255, 0, 0);
constexpr TColor kGreen = RGB(0, 255, 0);
constexpr TColor kBlue = RGB(0, 0, 255);
constexpr TColor kWhite = RGB(255, 255, 255);

// A 6 x 4 screen. Frame 0 paints red over columns 0 to 3 and leaves the
// rest to the page; frame 1 puts a green 2 x 2 square at (1, 1) and keeps
// what frame 0 left; frame 2 paints column 0 blue.
std::unique_ptr<TGIFImage> Layered() {
  auto image = std::make_unique<TGIFImage>();
  image->SetWidth(6);
  image->SetHeight(4);
  image->GlobalMap().Append(kRed);
  image->GlobalMap().Append(kGreen);
  image->GlobalMap().Append(kBlue);
  // Pixels of the frames below use indices 0, 1 and 2 only, so this black entry is never painted.
  image->GlobalMap().Append(RGB(0, 0, 0));
  // Each frame is kept with dcKeep, so every later frame is drawn over what the earlier ones left.
  test::AddControl(test::AddFrame(*image, 0, 0, 4, 4, std::vector<std::uint8_t>(16, 0)), 10, dcKeep);
  test::AddControl(test::AddFrame(*image, 1, 1, 2, 2, std::vector<std::uint8_t>(4, 1)), 10, dcKeep);
  test::AddControl(test::AddFrame(*image, 0, 0, 1, 4, std::vector<std::uint8_t>(4, 2)), 10, dcKeep);
  return image;
}

// What the preview shows of Layered() at each frame; none where the page shows.
std::optional<TColor> Expected(int frame, int x, int y) {
  // Checks run newest frame first. So Expected(2, 0, 3) is blue, Expected(1, 1, 1) is green,
  // Expected(0, 1, 1) is red, and columns 4 and 5 are never painted.
  if (x >= 4)
    return std::nullopt;
  if (frame >= 2 && x == 0)
    return kBlue;
  if (frame >= 1 && x >= 1 && x <= 2 && y >= 1 && y <= 2)
    return kGreen;
  return kRed;
}

// Default options with only the format changed.
FrameExportOptions In(ExportFormat format) {
  FrameExportOptions options;
  options.format = format;
  return options;
}

// Lists bare file names, not recursively. The tests use it to prove that no extra or leftover
// temporary file remains.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class FrameExport : public test::TempFolderTest {
protected:
  // Every test starts from a fresh Layered() picture; some tests replace or extend it before
  // exporting.
  std::unique_ptr<TGIFImage> image = Layered();

  FrameExportResult Export(std::vector<int> frames, const std::string& name, const FrameExportOptions& options) {
    return ExportFrames(*image, std::move(frames), Path(name), options);
  }
};

TEST_F(FrameExport, JpegFramesAreCompositedOverWhiteWithTheChosenEncoding) {
  FrameExportOptions options;
  options.format = ExportFormat::Jpeg;
  // {100, false, false} should give a three-component baseline file; below, {75, true, true}
  // should give a one-component progressive one.
  options.jpeg = {100, false, false};
  const FrameExportResult result = Export({0, 1, 2}, "anim.jpg", options);
  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(FilesIn(Path("")), (std::set<std::string>{"animGA10.jpg", "animGA11.jpg", "animGA12.jpg"}));
  for (int frame = 0; frame < 3; ++frame) {
    // JPEG has no transparency, so the page columns 4 and 5 must come out white.
    const Decoded jpeg = DecodeJpeg(ReadWholeFile(Path("animGA1" + std::to_string(frame) + ".jpg")));
    ASSERT_EQ(jpeg.width, 6);
    ASSERT_EQ(jpeg.height, 4);
    EXPECT_EQ(jpeg.components, 3);
    EXPECT_FALSE(jpeg.progressive);
    // Sharp colour edges in a tiny picture blur a little even at quality 100.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x)
        EXPECT_TRUE(Near(jpeg.At(x, y), Expected(frame, x, y).value_or(kWhite), 60))
            << "frame " << frame << " at " << x << "," << y;
  }

  // Only the JPEG settings change; the format chosen above is kept.
  options.jpeg = {75, true, true};
  ASSERT_TRUE(Export({1}, "grey.jpg", options).failures.empty());
  const Decoded grey = DecodeJpeg(ReadWholeFile(Path("greyGA11.jpg")));
  EXPECT_EQ(grey.components, 1);
  EXPECT_TRUE(grey.progressive);
}

TEST_F(FrameExport, QualityShapesTheJpegFile) {
  // A noisy picture, where quality shows in the size.
  Bitmap noise(64, 64, PixelFormat::Bits24);
  // A fixed-seed linear congruential sequence makes the same noise on every run.
  std::uint32_t seed = 7;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      seed = seed * 1103515245 + 12345;
      // The shift keeps the upper 24 bits of the seed, and the mask leaves exactly one 24-bit
      // colour.
      noise.SetPixel(x, y, TColor(seed >> 8) & 0xFFFFFF);
    }
  const auto best = EncodeJpeg(noise, {100, false, false});
  const auto poor = EncodeJpeg(noise, {1, false, false});
  // The file at quality 1 must be less than a third the size of the one at quality 100.
  EXPECT_GT(best.size(), 3 * poor.size());
  // Indexed pictures are encoded through their colour table.
  Bitmap indexed(3, 2, PixelFormat::Bits8);
  // Only the colour table is set here; the test expects pixel (1, 1) to come out as entry 0, blue.
  indexed.SetColorTable({MakeEntry(kBlue), MakeEntry(kWhite)});
  const Decoded decoded = DecodeJpeg(EncodeJpeg(indexed, {100, false, false}));
  EXPECT_TRUE(Near(decoded.At(1, 1), kBlue, 8));
}

TEST_F(FrameExport, BmpFramesAre24BitOrRealBlackAndWhite) {
  FrameExportOptions options;
  options.format = ExportFormat::Bitmap;
  // BMP is lossless, so below every pixel must match exactly, with the page white.
  ASSERT_TRUE(Export({1}, "anim.bmp", options).failures.empty());
  const Bitmap colour = ReadBmp(ReadWholeFile(Path("animGA11.bmp")));
  EXPECT_EQ(colour.Format(), PixelFormat::Bits24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(colour.Pixel(x, y), Expected(1, x, y).value_or(kWhite)) << x << "," << y;

  options.bmpMonochrome = true;
  ASSERT_TRUE(Export({2}, "mono.bmp", options).failures.empty());
  const std::vector<std::uint8_t> bytes = ReadWholeFile(Path("monoGA12.bmp"));
  // A BMP file header is 14 bytes and the bit count sits 14 bytes into the info header after it,
  // at offset 28.
  EXPECT_EQ(bytes[28], 1) << "bits per pixel in the file";
  const Bitmap mono = ReadBmp(bytes);
  ASSERT_EQ(mono.Format(), PixelFormat::Bits1);
  // By brightness: red and blue go black, green and the page white.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(mono.Pixel(x, y), Expected(2, x, y).value_or(kWhite) == kGreen || x >= 4 ? kWhite : RGB(0, 0, 0))
          << x << "," << y;
}

TEST_F(FrameExport, GifFramesTakeTheChosenPalette) {
  struct Case {
    GifPaletteChoice choice;
    int colours;
    bool optimized;
  };
  // The colours value is 0 for every choice except Windows, which asks for 8.
  const Case cases[] = {{GifPaletteChoice::Netscape, 0, true},  {GifPaletteChoice::Netscape, 0, false},
                        {GifPaletteChoice::Grayscale, 0, true}, {GifPaletteChoice::Monochrome, 0, false},
                        {GifPaletteChoice::Windows, 8, true},   {GifPaletteChoice::WinSys20, 0, true}};
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "choice " << int(c.choice) << " optimized " << c.optimized);
    FrameExportOptions options;
    options.gifPalette = GifPaletteFor(c.choice, c.colours);
    options.gifOptimized = c.optimized;
    const std::string name = "run" + std::to_string(run++) + ".gif";
    ASSERT_TRUE(Export({1}, name, options).failures.empty());
    TGIFImage written;
    // Strips ".gif" and adds the suffix for frame 1, so run0.gif becomes run0GA11.gif.
    written.LoadFromFile(Path(name.substr(0, name.size() - 4) + "GA11.gif"));
    ASSERT_EQ(written.Frames().Count(), 1);
    const TGIFSubImage& frame = written.Frames()[0];
    ASSERT_EQ(frame.Width(), 6);
    ASSERT_EQ(frame.Height(), 4);
    // Optimized moves the colours into one global table of the used ones.
    if (c.optimized) {
      EXPECT_EQ(frame.LocalMap().Count(), 0);
      // At most four entries: the frame only shows red, green and the white page.
      EXPECT_LE(written.GlobalMap().Count(), 4);
    } else {
      EXPECT_GT(frame.LocalMap().Count(), 0);
    }
    // May be null, so it is checked before any pixel is read.
    const Bitmap* picture = written.Frames()[0].RenderBitmap();
    ASSERT_NE(picture, nullptr);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const TColor shown = picture->Pixel(x, y);
        const TColor wanted = Expected(1, x, y).value_or(kWhite);
        switch (c.choice) {
        case GifPaletteChoice::Grayscale:
          // For grey only the equal channels are checked, not which grey a colour became.
          EXPECT_TRUE(GetRValue(shown) == GetGValue(shown) && GetGValue(shown) == GetBValue(shown)) << x << "," << y;
          break;
        case GifPaletteChoice::Monochrome:
          // Red maps to black; green and the white page both map to white.
          EXPECT_EQ(shown, wanted == kRed ? RGB(0, 0, 0) : kWhite) << x << "," << y;
          break;
        default:
          // Red, green and white are on every palette offered.
          EXPECT_EQ(shown, wanted) << x << "," << y;
        }
      }
  }
}

TEST_F(FrameExport, PngKeepsThePageTransparent) {
  FrameExportOptions options;
  options.format = ExportFormat::Png;
  ASSERT_TRUE(Export({0, 1}, "anim.png", options).failures.empty());
  const Decoded png = DecodePng(ReadWholeFile(Path("animGA11.png")));
  ASSERT_EQ(png.width, 6);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // The alpha byte is the fourth of each RGBA pixel; pixel (4, 0) has its alpha at byte 19.
      const std::uint8_t alpha = png.pixels[std::size_t((y * 6 + x) * 4 + 3)];
      EXPECT_EQ(alpha, x >= 4 ? 0 : 255) << x << "," << y;
      if (x < 4) {
        // Dereferenced only where x < 4, the only place Expected returns a colour.
        EXPECT_EQ(png.At(x, y), *Expected(1, x, y)) << x << "," << y;
      }
    }

  // Frames the painter renders dithered show the page in the same places.
  image->SetPlayOptions((image->PlayOptions() | poDither) & ~poDitherOnPaletteDisplay);
  // Guards that the dithered path is really taken; otherwise the check below would only repeat the
  // one above.
  ASSERT_TRUE(ShouldDither(image->PlayOptions()));
  ASSERT_TRUE(Export({1}, "dithered.png", options).failures.empty());
  const Decoded dithered = DecodePng(ReadWholeFile(Path("ditheredGA11.png")));
  ASSERT_EQ(dithered.width, 6);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(dithered.pixels[std::size_t((y * 6 + x) * 4 + 3)], x >= 4 ? 0 : 255) << x << "," << y;
}

TEST_F(FrameExport, OnlyTheChosenFramesKeepingTheirPlaceInTheAnimation) {
  int calls = 0;
  const FrameExportResult result =
      ExportFrames(*image, {2}, Path("anim.bmp"), In(ExportFormat::Bitmap),
                   [&](int done, int total) {
                     EXPECT_EQ(total, 1);
                     EXPECT_EQ(done, ++calls);
                   });
  EXPECT_EQ(calls, 1);
  // Only frame 2 is written, and the result lists its full path.
  EXPECT_EQ(result.written, std::vector<std::string>{Path("animGA12.bmp")});
  EXPECT_EQ(FilesIn(Path("")), std::set<std::string>{"animGA12.bmp"});
  // Still composited over frames 0 and 1.
  EXPECT_EQ(ReadBmp(ReadWholeFile(Path("animGA12.bmp"))).Pixel(1, 1), kGreen);
}

TEST_F(FrameExport, AnEmptyFrameFailsAndTheFramesBehindItAreWritten) {
  // A frame of zero width and height with no pixels.
  auto& empty = test::AddFrame(*image, 0, 0, 0, 0, {});
  (void)empty;
  // Moves the new last frame (index 3) to index 1, so the old frames 1 and 2 shift to 2 and 3.
  // Frame 9 does not exist, and frame 1 is the empty one: both must fail while frames 0 and 2 are
  // written.
  image->Frames().Move(3, 1);
  const FrameExportResult result = Export({0, 1, 2, 9}, "anim.jpg", In(ExportFormat::Jpeg));
  // Playback passes over a frame without a picture, as browsers do.
  EXPECT_EQ(FilesIn(Path("")), (std::set<std::string>{"animGA10.jpg", "animGA12.jpg"}));
  std::set<int> failed;
  for (const FrameExportFailure& failure : result.failures)
    failed.insert(failure.frame);
  EXPECT_EQ(failed, (std::set<int>{1, 9}));
}

// Runs the body in a child process and answers its exit code.
int InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  // The child leaves by _exit, so the parent's exit handlers and test teardown do not run in it as
  // well.
  if (child == 0)
    _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal gives 100 plus the signal number, such as 111 for signal 11, so it
  // cannot pass for a small failure count.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(FrameExport, AnUnwritableFolderFailsEveryFrameAndLeavesNothing) {
  const std::string folder = Path("locked");
  fs::create_directory(folder);
  // Mode 0555 allows reading and listing but not creating files.
  chmod(folder.c_str(), 0555);
  for (ExportFormat format : {ExportFormat::Gif, ExportFormat::Jpeg, ExportFormat::Bitmap, ExportFormat::Png}) {
    const int failures = InChild([&] {
      // Root writes anywhere: the export runs as nobody then.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        return 99;
      FrameExportOptions options;
      options.format = format;
      return int(ExportFrames(*image, {0, 1, 2}, folder + "/anim.gif", options).failures.size());
    });
    EXPECT_EQ(failures, 3) << int(format);
  }
  // Write permission is given back once every child has finished. The folder must still be empty,
  // so no format left a partial or temporary file behind.
  chmod(folder.c_str(), 0755);
  EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(FrameExport, AFullDiskFailsTheFramesAndLeavesNoPartialFiles) {
  // A picture whose every file is larger than the limit below.
  image = std::make_unique<TGIFImage>();
  image->SetWidth(64);
  image->SetHeight(64);
  for (int i = 0; i < 4; ++i)
    image->GlobalMap().Append(RGB(std::uint8_t(i * 60), 0, std::uint8_t(255 - i * 60)));
  std::vector<std::uint8_t> pixels(64 * 64);
  std::uint32_t seed = 1;
  for (std::uint8_t& pixel : pixels) {
    seed = seed * 1103515245 + 12345;
    // The shift binds before &, so each pixel takes bits 29 and 30 of the seed, an index from 0 to
    // 3.
    pixel = std::uint8_t(seed >> 29 & 3);
  }
  test::AddFrame(*image, 0, 0, 64, 64, pixels);
  test::AddFrame(*image, 0, 0, 64, 64, pixels);
  for (ExportFormat format : {ExportFormat::Gif, ExportFormat::Jpeg, ExportFormat::Bitmap, ExportFormat::Png}) {
    const int failures = InChild([&] {
      // The file size limit stands in for a full disk: writes beyond it
      // fail with EFBIG instead of ending the process.
      std::signal(SIGXFSZ, SIG_IGN);
      // The soft and hard limits are both 400 bytes, so the child cannot raise the limit again.
      const rlimit limit{400, 400};
      setrlimit(RLIMIT_FSIZE, &limit);
      FrameExportOptions options;
      options.format = format;
      // The highest quality keeps the JPEG files as large as they can be.
      options.jpeg.quality = 100;
      return int(ExportFrames(*image, {0, 1}, Path("anim.gif"), options).failures.size());
    });
    // Both frames fail for every format; the folder listing below must be empty after each one.
    EXPECT_EQ(failures, 2) << int(format);
    const std::set<std::string> left = FilesIn(Path(""));
    EXPECT_TRUE(left.empty()) << int(format) << ": " << (left.empty() ? "" : *left.begin());
  }
}

TEST_F(FrameExport, AnExistingFileIsReplacedWhole) {
  // Ten bytes of junk under the name frame 0 will be written to.
  WriteFileAtomically(Path("animGA10.bmp"), std::vector<std::uint8_t>(10, 'x'));
  ASSERT_TRUE(Export({0}, "anim.bmp", In(ExportFormat::Bitmap)).failures.empty());
  // A width of 6 shows the whole file was replaced; a count of one file shows no temporary file
  // was left beside it.
  EXPECT_EQ(ReadBmp(ReadWholeFile(Path("animGA10.bmp"))).Width(), 6);
  EXPECT_EQ(FilesIn(Path("")).size(), 1u);
}

} // namespace
} // namespace avuz
