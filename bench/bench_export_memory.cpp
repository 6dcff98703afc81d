// Memory of exporting every frame: a 1920 x 1080, 60-frame animation is
// written frame by frame as PNG (transparent where the page shows through)
// and as BMP, and the growth of the process's resident memory while the
// files are written is printed beside what a 32-bit picture of every frame
// takes. Exporting should hold a picture or two, not one per frame.
//
//   bench_export_memory [WIDTH HEIGHT FRAMES]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_animations.h"
#include "gif/gif_image.h"
#include "optimize/frame_export.h"

namespace {

using namespace avuz;

long ExportGrowth(const TGIFImage& image, ExportFormat format, const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::vector<int> frames;
  for (int i = 0; i < image.Frames().Count(); ++i)
    frames.push_back(i);
  FrameExportOptions options;
  options.format = format;
  const long before = bench::ResidentKilobytes();
  long peak = 0;
  const FrameExportResult result =
      ExportFrames(image, frames, (folder / "frame.out").string(), options,
                   [&](int, int) { peak = std::max(peak, bench::ResidentKilobytes() - before); });
  std::filesystem::remove_all(folder);
  if (!result.failures.empty()) {
    std::fprintf(stderr, "export failed: %s\n", result.failures.front().message.c_str());
    std::exit(1);
  }
  return peak;
}

} // namespace

int main(int argc, char** argv) {
  const int width = argc > 3 ? std::atoi(argv[1]) : 1920;
  const int height = argc > 3 ? std::atoi(argv[2]) : 1080;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 60;
  const auto image = bench::StripedAnimation(width, height, frames, 16, 4);
  const auto folder = std::filesystem::temp_directory_path() / ("bench_export_memory." + std::to_string(getpid()));
  std::printf("%d x %d x %d frames\n", width, height, frames);
  std::printf("%-36s %8ld KiB more at most\n", "exporting every frame as PNG", ExportGrowth(*image, ExportFormat::Png, folder));
  std::printf("%-36s %8ld KiB more at most\n", "exporting every frame as BMP",
              ExportGrowth(*image, ExportFormat::Bitmap, folder));
  std::printf("%-36s %8ld KiB\n", "a 32-bit picture of every frame", long(width) * height * 4 * frames / 1024);
  return 0;
}
