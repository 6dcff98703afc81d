// AVI import (avuzidar-cli avi --no-size-limit) of a generated 640 × 480,
// 250-frame video, MJPEG and MPEG-4, beside the ffmpeg program's own GIF
// writer (`ffmpeg -i in.avi out.gif`, default settings) run on the same file
// in the same run. Times are wall-clock, best of three, end to end: reading,
// decoding, colour reduction, writing the GIF; the fastest run of ours is
// also split into converting (ConvertAviToGif) and writing the file. The
// reference is skipped when the ffmpeg program is not installed
// (scripts/install-deps.sh --dev).
//
//   build-bench/bench/bench_avi_import [--keep FOLDER]
//   --keep: the videos and GIFs are written to FOLDER and kept, e.g. for
//   profiling `avuzidar-cli avi` on them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "gif/gif_image.h"
#include "support/avi_fixtures.h"
#include "video/avi_to_gif.h"

namespace {

namespace fs = std::filesystem;
using namespace avuz;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640, kHeight = 480, kFrames = 250;

// A smooth colour field drifting under a bright disc that crosses the
// picture: real video's mix of gradients and moving edges.
Bitmap Scene(int index) {
  Bitmap picture(kWidth, kHeight, PixelFormat::Bits24);
  const double cx = 80 + 480.0 * index / kFrames, cy = 240 + 120 * std::sin(index * 0.05);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      const double t = index * 0.02;
      const bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) < 60 * 60;
      row[3 * x + 0] = disc ? 40 : std::uint8_t(128 + 127 * std::sin(x * 0.011 + t));
      row[3 * x + 1] = disc ? 220 : std::uint8_t(128 + 127 * std::sin(y * 0.013 - t));
      row[3 * x + 2] = disc ? 250 : std::uint8_t(128 + 127 * std::sin((x + y) * 0.007 + 2 * t));
    }
  }
  return picture;
}

class Silent final : public TAviProgress {
public:
  void Report(const std::string&) override {}
  void SetMaximum(int) override {}
  void Step() override {}
  bool Cancelled() override { return false; }
};

double BestOfThree(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

} // namespace

int main(int argc, char** argv) {
  const bool keep = argc == 3 && std::string(argv[1]) == "--keep";
  const fs::path folder =
      keep ? fs::path(argv[2]) : fs::temp_directory_path() / ("avuz_bench_avi_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const bool haveFfmpeg = std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
  if (!haveFfmpeg)
    std::printf("ffmpeg program not found: the reference is skipped\n");
  std::printf("%-8s %10s %12s %10s %10s %12s %12s %12s %8s\n", "codec", "AVI bytes", "ours s", "convert s",
              "write s", "ours bytes", "ffmpeg s", "ffmpeg bytes", "ratio");

  struct Codec {
    const char* name;
    const char* pixelFormat;
  };
  for (const Codec codec : {Codec{"mjpeg", "yuvj420p"}, Codec{"mpeg4", "yuv420p"}}) {
    test::AviRecipe recipe;
    recipe.codec = codec.name;
    recipe.pixelFormat = codec.pixelFormat;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.frames = kFrames;
    recipe.picture = Scene;
    const fs::path avi = folder / (std::string(codec.name) + ".avi");
    test::WriteTestAvi(avi.string(), recipe);

    const fs::path ours = folder / (std::string(codec.name) + "-ours.gif");
    // The split of the fastest run between converting and writing.
    double convertSeconds = 0, writeSeconds = 0;
    double oursSeconds = 1e9;
    BestOfThree([&] {
      const auto start = Clock::now();
      TGIFImage image;
      Silent progress;
      ConvertAviToGif(image, avi.string(), progress);
      const auto converted = Clock::now();
      image.SaveToFile(ours.string());
      const auto written = Clock::now();
      const double total = std::chrono::duration<double>(written - start).count();
      if (total < oursSeconds) {
        oursSeconds = total;
        convertSeconds = std::chrono::duration<double>(converted - start).count();
        writeSeconds = std::chrono::duration<double>(written - converted).count();
      }
    });
    double ffmpegSeconds = 0;
    const fs::path reference = folder / (std::string(codec.name) + "-ffmpeg.gif");
    if (haveFfmpeg) {
      const std::string command = "ffmpeg -nostdin -y -loglevel error -i " + avi.string() + " " + reference.string();
      ffmpegSeconds = BestOfThree([&] {
        if (std::system(command.c_str()) != 0)
          std::fprintf(stderr, "ffmpeg failed: %s\n", command.c_str());
      });
    }
    std::printf("%-8s %10ju %12.2f %10.2f %10.2f %12ju", codec.name, std::uintmax_t(fs::file_size(avi)),
                oursSeconds, convertSeconds, writeSeconds, std::uintmax_t(fs::file_size(ours)));
    if (haveFfmpeg)
      std::printf(" %12.2f %12ju %8.2f", ffmpegSeconds, std::uintmax_t(fs::file_size(reference)),
                  oursSeconds / ffmpegSeconds);
    std::printf("\n");
  }
  if (!keep)
    fs::remove_all(folder);
  return 0;
}
