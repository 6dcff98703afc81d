// The Flash export of a large animation with its pictures compressed on one
// thread and on as many as the machine has, in one run: wall time, processor
// time and the peak of the memory each took, and whether the movies are the
// same bytes.
//
//   bench_flash_threads [FILE.gif]
//   (default: 30 frames of a fractal zoom, 1920 x 1080, a table per frame)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "common/stream.h"
#include "gif/animation_edits.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "process_memory.h"
#include "swf/flash_export.h"

namespace {

namespace fs = std::filesystem;
using namespace avuz;

// Each frame zooms further into the set and has colours of its own, as a
// video turned into a GIF frame by frame has.
std::unique_ptr<TGIFImage> FractalZoom(int width, int height, int frames) {
  auto image = std::make_unique<TGIFImage>();
  image->Header().SetScreenWidth(width);
  image->Header().SetScreenHeight(height);
  for (int f = 0; f < frames; ++f) {
    auto frame = std::make_unique<TGIFSubImage>(image.get());
    frame->SetPlacement(0, 0, width, height);
    for (int i = 0; i < 256; ++i) {
      const double t = i * 0.0245 + f * 0.3;
      frame->LocalMap().Append(RGB(std::uint8_t(128 + 127 * std::sin(t)), std::uint8_t(128 + 127 * std::sin(t * 1.7 + 2)),
                                   std::uint8_t(128 + 127 * std::sin(t * 2.3 + 4))));
    }
    // Dithered as a video's frames are, which is what makes them compress
    // poorly.
    const double scale = 3.0 / width * std::pow(0.93, f);
    std::uint32_t noise = std::uint32_t(f) * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = frame->RowAt(y);
      const double ci = 0.131825904 + (y - height / 2) * scale;
      for (int x = 0; x < width; ++x) {
        const double cr = -0.743643887 + (x - width / 2) * scale;
        double zr = 0, zi = 0;
        int n = 0;
        for (; n < 48 && zr * zr + zi * zi < 4; ++n) {
          const double next = zr * zr - zi * zi + cr;
          zi = 2 * zr * zi + ci;
          zr = next;
        }
        noise = noise * 1103515245u + 12345u;
        row[x] = std::uint8_t(n * 5 + (noise >> 16) % 6);
      }
    }
    if (f == 0)
      frame->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(*frame));
    auto control = std::make_unique<TGIFGraphicControlExtension>(*frame);
    control->SetDelay(10);
    frame->Extensions().Add(std::move(control));
    image->AddFrame(std::move(frame));
  }
  return image;
}

// Of the whole process, or of the calling thread alone: what stays on one
// thread bounds the export's time however many processors there are.
double ProcessorSeconds(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv) {
  TGIFImage image;
  if (argc > 1) {
    image.LoadFromFile(argv[1]);
  } else {
    std::printf("making the animation...\n");
    image.Assign(FractalZoom(1920, 1080, 30).get());
  }
  NormaliseAnimation(image, false, kFlashBackground);
  const fs::path folder = fs::temp_directory_path() / ("avuz-bench-flash-threads-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const unsigned machine = std::max(std::thread::hardware_concurrency(), 1u);
  std::printf("%d frames of %d x %d, %u processors\n", image.Frames().Count(), image.Width(), image.Height(),
              machine);
  std::printf("%-10s %8s %8s %14s %12s %12s\n", "threads", "wall s", "CPU s", "one thread s", "peak MB",
              "movie bytes");
  std::vector<std::uint8_t> alone;
  bool same = true;
  for (unsigned threads : {1u, machine}) {
    const std::string path = (folder / ("movie" + std::to_string(threads) + ".swf")).string();
    const long resident = bench::ResidentKilobytes();
    bench::ResetPeakResident();
    const double cpu = ProcessorSeconds(), own = ProcessorSeconds(RUSAGE_THREAD);
    const auto start = std::chrono::steady_clock::now();
    ExportFlashMovie(image, path, kFlashBackground, {}, threads);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double used = ProcessorSeconds() - cpu, ownUsed = ProcessorSeconds(RUSAGE_THREAD) - own;
    const long peak = bench::PeakResidentKilobytes() - resident;
    const std::vector<std::uint8_t> movie = ReadWholeFile(path);
    if (threads == 1)
      alone = movie;
    else
      same = movie == alone;
    std::printf("%-10u %8.2f %8.2f %14.2f %12ld %12zu\n", threads, wall, used, ownUsed, peak / 1024, movie.size());
  }
  std::printf("movies %s\n", same ? "identical" : "DIFFER");
  fs::remove_all(folder);
  return same ? 0 : 1;
}
