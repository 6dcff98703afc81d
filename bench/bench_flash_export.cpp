// The Flash export (avuzidar-cli swf, Save As Macromedia Flash) of 100-frame
// 640 × 480 animations: the time it takes and the movie's size beside the
// GIF's. Each case is read from its GIF file, tidied and exported as the CLI
// does; the time is the best of three runs of the export alone.
//
//   build-bench/bench/bench_flash_export
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "gif/animation_edits.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "swf/flash_export.h"

namespace {

namespace fs = std::filesystem;
using namespace avuz;
using Clock = std::chrono::steady_clock;

// The screen size and frame count of every case.
constexpr int kWidth = 640, kHeight = 480, kFrames = 100;

// Describes one generated animation. With tablePerFrame set, each frame gets its own local colour
// table instead of one global table.
struct Case {
  const char* name;
  // A frame's placement and its colour index at x, y (relative to it).
  int left, top, width, height;
  bool tablePerFrame;
  std::function<int(int frame, int x, int y)> paint;
};

// Builds the GIF in memory and saves it. Frame 0 always covers the whole screen; later frames use
// the case's placement.
void WriteAnimation(const fs::path& path, const Case& c) {
  TGIFImage image;
  image.Header().SetScreenWidth(kWidth);
  image.Header().SetScreenHeight(kHeight);
  // Three sines at different frequencies give a smooth 256-entry palette. The shift rotates it, so
  // with f·37 every frame's local table differs.
  const auto color = [](int i, int shift) {
    const double t = (i + shift) * 0.0245;
    return RGB(std::uint8_t(128 + 127 * std::sin(t)), std::uint8_t(128 + 127 * std::sin(t * 1.7 + 2)),
               std::uint8_t(128 + 127 * std::sin(t * 2.3 + 4)));
  };
  if (!c.tablePerFrame)
    for (int i = 0; i < 256; ++i)
      image.GlobalMap().Append(color(i, 0));
  for (int f = 0; f < kFrames; ++f) {
    auto frame = std::make_unique<TGIFSubImage>(&image);
    const bool full = f == 0;
    frame->SetPlacement(full ? 0 : c.left, full ? 0 : c.top, full ? kWidth : c.width, full ? kHeight : c.height);
    if (c.tablePerFrame)
      for (int i = 0; i < 256; ++i)
        frame->LocalMap().Append(color(i, f * 37));
    for (int y = 0; y < frame->Height(); ++y) {
      std::uint8_t* row = frame->RowAt(y);
      for (int x = 0; x < frame->Width(); ++x)
        row[x] = std::uint8_t(c.paint(f, x + frame->Left(), y + frame->Top()) & 255);
    }
    // Only the first frame carries the loop extension.
    if (f == 0)
      frame->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(*frame));
    auto control = std::make_unique<TGIFGraphicControlExtension>(*frame);
    // Every tenth frame waits 20 hundredths of a second and the others wait 8.
    control->SetDelay(f % 10 == 0 ? 20 : 8);
    control->SetDisposal(dcKeep);
    frame->Extensions().Add(std::move(control));
    image.AddFrame(std::move(frame));
  }
  image.SaveToFile(path.string());
}

} // namespace

int main() {
  // The process id in the folder name keeps runs started at the same time apart.
  const fs::path folder = fs::temp_directory_path() / ("avuz-bench-swf-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const Case cases[] = {
      {"moving rings, one table, full frames", 0, 0, kWidth, kHeight, false,
       [](int f, int x, int y) {
         const double dx = x - 320 - 100 * std::cos(f * 0.06), dy = y - 240 - 80 * std::sin(f * 0.06);
         return int(std::sqrt(dx * dx + dy * dy) * 0.8) + f;
       }},
      {"optimised: a 160 x 120 sprite changes", 240, 180, 160, 120, false,
       [](int f, int x, int y) { return ((x / 8 + y / 8 + f) % 2) ? 40 + f : 200 - f; }},
      {"noise, a table per frame (> 256 colours shown)", 0, 0, kWidth, kHeight / 2, true,
       [](int f, int x, int y) {
         // Mixes the coordinates and the frame number into a hash, and the top 8 bits become the
         // colour index.
         unsigned v = unsigned(x * 73856093) ^ unsigned(y * 19349663) ^ unsigned(f * 83492791);
         v ^= v >> 13;
         v *= 0x5bd1e995;
         return int(v >> 24);
       }},
  };
  std::printf("%-48s %10s %12s %12s %8s %7s\n", "animation (100 frames, 640 x 480)", "export s", "GIF bytes",
              "SWF bytes", "SWF/GIF", "frames");
  for (const Case& c : cases) {
    const fs::path gif = folder / "anim.gif", swf = folder / "anim.swf";
    WriteAnimation(gif, c);
    double best = 1e9;
    FlashExportResult result;
    // Each run reloads and normalises the GIF so every export starts from the same image. Only
    // ExportFlashMovie is timed.
    for (int run = 0; run < 3; ++run) {
      TGIFImage image;
      image.LoadFromFile(gif.string());
      NormaliseAnimation(image, false, kFlashBackground);
      const auto start = Clock::now();
      result = ExportFlashMovie(image, swf.string());
      best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    // The sizes come from the files written by the last run.
    const auto gifSize = fs::file_size(gif), swfSize = fs::file_size(swf);
    std::printf("%-48s %10.2f %12ju %12ju %8.2f %7d\n", c.name, best, std::uintmax_t(gifSize),
                std::uintmax_t(swfSize), double(swfSize) / double(gifSize), result.movieFrames);
  }
  fs::remove_all(folder);
  return 0;
}
