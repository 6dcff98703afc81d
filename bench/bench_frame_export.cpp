// Frame export speed against ImageMagick, in one run on the same file.
//
// A 200-frame 640 x 480 animation (256 colours, every frame moving) is
// written once; then every frame is exported as JPEG quality 85 and as BMP,
// by ExportFrames (reading the file included) and by
// `convert in.gif -coalesce out-%d.jpg` (and .bmp). Each side runs three
// times into an empty folder; the best time counts.
//
// Usage: bench_frame_export [--frames N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "gif/gif_image.h"
#include "optimize/frame_export.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void MakeAnimation(const std::string& path, int frames) {
  avuz::TGIFImage image;
  image.SetWidth(640);
  image.SetHeight(480);
  avuz::Palette table;
  for (int i = 0; i < 256; ++i)
    table.push_back({std::uint8_t(i), std::uint8_t((i * 7) & 255), std::uint8_t(255 - i), 0});
  for (int f = 0; f < frames; ++f) {
    avuz::Bitmap picture(640, 480, avuz::PixelFormat::Bits8);
    picture.SetColorTable(table);
    for (int y = 0; y < 480; ++y) {
      std::uint8_t* row = picture.ScanLine(y);
      for (int x = 0; x < 640; ++x) {
        // Soft gradients with a moving disc: like a small video clip.
        const int dx = x - 320 - f, dy = y - 240;
        const bool disc = dx * dx + dy * dy < 90 * 90;
        row[x] = std::uint8_t(disc ? 200 + ((x + y) & 31) : (x / 3 + y / 4 + f) & 255);
      }
    }
    image.AddFrame(picture);
  }
  image.SaveToFile(path);
}

double BestOf(int runs, const fs::path& folder, const std::function<void()>& work) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

std::size_t FileCount(const fs::path& folder) {
  return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

int main(int argc, char** argv) {
  int frames = 200;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--frames") == 0)
      frames = std::atoi(argv[i + 1]);
  const fs::path root = fs::temp_directory_path() / ("avuz_bench_export_" + std::to_string(getpid()));
  fs::create_directories(root);
  const std::string input = (root / "in.gif").string();
  MakeAnimation(input, frames);
  std::printf("%d frames of 640 x 480, %.1f MB GIF\n", frames, double(fs::file_size(input)) / 1e6);
  std::printf("%-6s %12s %12s %8s\n", "format", "ours (s)", "convert (s)", "ratio");
  for (const char* format : {"jpg", "bmp"}) {
    const fs::path ours = root / "ours";
    const fs::path theirs = root / "theirs";
    avuz::FrameExportOptions options;
    options.format = std::strcmp(format, "jpg") == 0 ? avuz::ExportFormat::Jpeg : avuz::ExportFormat::Bitmap;
    options.jpeg.quality = 85;
    std::size_t failures = 0;
    const double oursTime = BestOf(3, ours, [&] {
      avuz::TGIFImage image;
      image.LoadFromFile(input);
      std::vector<int> all(std::size_t(image.Frames().Count()));
      for (int i = 0; i < int(all.size()); ++i)
        all[std::size_t(i)] = i;
      failures = avuz::ExportFrames(image, all, (ours / (std::string("out.") + format)).string(), options).failures.size();
    });
    const std::size_t oursFiles = FileCount(ours);
    const std::string command = "convert " + input + " -coalesce" + (options.format == avuz::ExportFormat::Jpeg ? " -quality 85 " : " ") +
                                (theirs / (std::string("out-%d.") + format)).string();
    int status = 0;
    const double theirTime = BestOf(3, theirs, [&] { status = std::system(command.c_str()); });
    if (failures || status != 0 || oursFiles != std::size_t(frames) || FileCount(theirs) != std::size_t(frames)) {
      std::fprintf(stderr, "%s: ours %zu files, %zu failures; convert exit %d, %zu files\n", format, oursFiles,
                   failures, status, FileCount(theirs));
      return 2;
    }
    std::printf("%-6s %12.3f %12.3f %7.2fx\n", format, oursTime, theirTime, theirTime / oursTime);
  }
  fs::remove_all(root);
  return 0;
}
