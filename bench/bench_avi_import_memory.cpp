// Memory of the editor's Import AVI command on a full-HD clip that fits the
// 500 KB limit: a still scene with a small moving box, MPEG-4, so that a
// small file holds many large pictures. Prints the resident memory before
// the import, the peak during it and after it, beside the megabytes the
// imported frames' pixels take (one byte each), and the ratio of the peak's
// growth to them: the animation held once gives about 1.
//
//   bench_avi_import_memory [WIDTH HEIGHT FRAMES]   (default 1920 1080 120)
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "animation_editor.h"
#include "bench_animations.h"
#include "bench_user_interface.h"
#include "command_table.h"
#include "gif/gif_image.h"
#include "process_memory.h"
#include "support/avi_fixtures.h"
#include "video/avi_to_gif.h"

using namespace avuz;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int width = argc > 3 ? std::atoi(argv[1]) : 1920;
  const int height = argc > 3 ? std::atoi(argv[2]) : 1080;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 120;

  QTemporaryDir dir;
  const QString path = dir.filePath("clip.avi");
  test::AviRecipe recipe;
  recipe.codec = "mpeg4";
  recipe.pixelFormat = "yuv420p";
  recipe.width = width;
  recipe.height = height;
  recipe.frames = frames;
  recipe.picture = [&](int index) {
    Bitmap picture(width, height, PixelFormat::Bits24);
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = picture.ScanLine(y);
      for (int x = 0; x < width; ++x) {
        const bool box = x >= 8 * index && x < 8 * index + 64 && y >= 100 && y < 164;
        row[3 * x + 0] = box ? 0 : 255;
        row[3 * x + 1] = box ? 0 : 102;
        row[3 * x + 2] = box ? 255 : 0;
      }
    }
    return picture;
  };
  test::WriteTestAvi(QFile::encodeName(path).toStdString(), recipe);
  const auto fileBytes = std::filesystem::file_size(QFile::encodeName(path).toStdString());
  if (fileBytes >= std::uintmax_t(kAviImportSizeLimit)) {
    std::fprintf(stderr, "the clip takes %ju bytes, beyond the import's limit\n", fileBytes);
    return 1;
  }

  bench::BenchUserInterface ui;
  ui.file = path;
  TAnimationEditor editor(ui);
  const long before = bench::ResidentKilobytes();
  bench::ResetPeakResident();
  const double seconds = bench::MillisecondsOf([&] { editor.DispatchCommand(cmdImportAvi); }) / 1000;
  const long peak = bench::PeakResidentKilobytes();
  const long after = bench::ResidentKilobytes();
  if (editor.Document().Frames().Count() != frames) {
    std::fprintf(stderr, "the clip did not import\n");
    return 1;
  }
  const double pixelKilobytes = double(width) * height * frames / 1024;
  std::printf("%d x %d x %d frames from %ju bytes, %.0f KiB of pixels, import %.2f s\n", width, height, frames,
              fileBytes, pixelKilobytes, seconds);
  std::printf("%-14s %8ld KiB\n", "before", before);
  std::printf("%-14s %8ld KiB  growth %.2f x the pixels\n", "peak", peak, (peak - before) / pixelKilobytes);
  std::printf("%-14s %8ld KiB  growth %.2f x the pixels\n", "after", after, (after - before) / pixelKilobytes);
  return 0;
}
