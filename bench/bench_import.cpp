// Pictures into one animation: 50 photographs of 2 megapixels (JPEG, made
// here) with the self-adapting global palette and Floyd-Steinberg, beside
// ImageMagick's `convert *.jpg -dither FloydSteinberg -colors 256 out.gif`
// on the same files. Prints times, the speed ratio and our peak memory
// against the budget: 1.5 x the finished animation's pixels (one byte each)
// plus one picture at 24 bits.
//
// Usage: bench_import [PICTURES [WIDTH HEIGHT [ours]]]   (default 50 1632 1224;
// "ours" leaves ImageMagick out)
#include <Magick++.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_animations.h"
#include "gif/gif_image.h"
#include "import/import_pass.h"
#include "import/import_prompts.h"
#include "process_memory.h"

namespace fs = std::filesystem;
using namespace avuz;

namespace {

// Global palette, 256 colours, Floyd-Steinberg, never asking.
class BenchPrompts final : public ImportPrompts {
public:
  // The stored and the asked palette are the same, so the import never waits for an answer.
  PaletteSettings StoredPalette() override { return {0, 256, 1, 256, true}; }
  std::optional<PaletteSettings> AskPalette() override { return StoredPalette(); }
  std::optional<bool> AskFrameSizeTrim() override { return false; }
  // Failures are only reported on stderr.
  void PictureFailed(const std::string& path, PictureFailure, const std::string& reason) override {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
  }
};

// A landscape-like picture: smooth sky and ground, a moving sun, and fine
// noise as a camera leaves it, different for every index.
void WritePhotograph(const fs::path& path, int width, int height, int index) {
  // 3 bytes per pixel, sized in size_t. The default is 1632 x 1224 x 3 = 5,992,704 bytes.
  std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
  // The generator is seeded from the index, so each picture differs from the others but comes out
  // the same on every run.
  std::uint32_t noise = 12345u + std::uint32_t(index) * 7919u;
  // The sun moves right with the index. At the default size, index 0 puts it at x = 233 and index
  // 49 at x = 1375, with y = 306 and radius 153.
  const int sunX = width * (10 + index) / 70, sunY = height / 4, radius = height / 8;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      // The top four bits minus 8 give a jitter from -8 to 7, added to all three channels.
      const int jitter = int(noise >> 28) - 8;
      int r, g, b;
      // The top three fifths is sky: rows below 734 at the default height.
      if (y < height * 3 / 5) {
        r = 90 + y * 100 / height;
        g = 140 + y * 80 / height;
        b = 235 - x * 40 / width;
      } else {
        r = 60 + (x * 3 + index * 11) % 90;
        g = 110 + (y * 5) % 70;
        b = 40 + x * 30 / width;
      }
      const int dx = x - sunX, dy = y - sunY;
      if (dx * dx + dy * dy < radius * radius) {
        r = 255;
        g = 220;
        b = 120;
      }
      std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
      p[0] = std::uint8_t(std::clamp(r + jitter, 0, 255));
      p[1] = std::uint8_t(std::clamp(g + jitter, 0, 255));
      p[2] = std::uint8_t(std::clamp(b + jitter, 0, 255));
    }
  // The "JPEG:" prefix sets the format independently of the file name.
  Magick::Image image(unsigned(width), unsigned(height), "RGB", Magick::CharPixel, rgb.data());
  image.quality(90);
  image.write("JPEG:" + path.string());
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 50;
  // Width and height are taken only when both are given; otherwise both defaults apply.
  const int width = argc > 3 ? std::atoi(argv[2]) : 1632;
  const int height = argc > 3 ? std::atoi(argv[3]) : 1224;

  const fs::path dir = fs::temp_directory_path() / ("bench_import_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo%03d.jpg", i);
    paths.push_back((dir / name).string());
  }
  // Made by a child process, so that our peak memory is the import's alone.
  if (const pid_t child = fork(); child == 0) {
    Magick::InitializeMagick(argv[0]);
    for (int i = 0; i < count; ++i)
      WritePhotograph(paths[std::size_t(i)], width, height, i);
    // std::_Exit skips atexit handlers and stdio flushing, so the child does not print the
    // parent's buffered output a second time.
    std::_Exit(0);
  } else {
    int status = 0;
    // The import starts only after every picture has been written; the child's status is not
    // checked.
    waitpid(child, &status, 0);
  }
  std::printf("%d JPEG pictures of %d x %d (%.1f megapixels)\n", count, width, height, width * height / 1e6);

  // Both peaks are measured against this resident size.
  const long before = bench::ResidentKilobytes();
  const auto start = std::chrono::steady_clock::now();
  double oursSeconds = 0;
  long peak = 0, importPeak = 0;
  {
    TGIFImage animation;
    BenchPrompts prompts;
    TImportPass(animation, prompts, false).Append(paths);
    // The peak after importing is taken before saving, so the save's own extra memory shows only
    // in peak.
    importPeak = bench::PeakResidentKilobytes() - before;
    animation.SaveToFile((dir / "ours.gif").string());
    oursSeconds = SecondsSince(start);
    peak = bench::PeakResidentKilobytes() - before;
    std::printf("ours:        %7.2f s, %d frames, %ju bytes\n", oursSeconds, animation.Frames().Count(),
                std::uintmax_t(fs::file_size(dir / "ours.gif")));
  }
  const double pixels = double(width) * height;
  // The default is 1,997,568 pixels: 1.5 x 50 frames x that, plus 3 bytes per pixel for one
  // picture, is 155,810,304 bytes, or about 152,158 KiB.
  const double budget = (1.5 * pixels * count + 3 * pixels) / 1024;
  std::printf("peak memory: %7ld KiB above the start after importing, %ld KiB after saving;\n"
              "             budget %.0f KiB (%.2f and %.2f of it)\n",
              importPeak, peak, budget, importPeak / budget, peak / budget);

  // "ours" is read only as the fourth argument, so width and height must be given before it.
  const bool withReference = !(argc > 4 && std::string(argv[4]) == "ours");
  if (withReference && std::system("command -v convert >/dev/null 2>&1") == 0) {
    const std::string command = "cd " + dir.string() +
                                " && convert photo*.jpg -dither FloydSteinberg -colors 256 theirs.gif";
    const auto theirStart = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double theirSeconds = SecondsSince(theirStart);
    // ru_maxrss is the largest resident size among terminated children that were waited for, in
    // KiB on Linux.
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    if (status == 0)
      std::printf("ImageMagick: %7.2f s, %ld KiB peak, %ju bytes\nspeed: ours %.1fx ImageMagick's\n", theirSeconds,
                  children.ru_maxrss, std::uintmax_t(fs::file_size(dir / "theirs.gif")), theirSeconds / oursSeconds);
    else
      std::printf("ImageMagick failed (status %d)\n", status);
  } else {
    std::printf("No comparison with ImageMagick's convert\n");
  }
  fs::remove_all(dir);
  return 0;
}
