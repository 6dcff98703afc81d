// Sizes reached by the animation optimizer (the CLI's "optimize --all")
// beside gifsicle -O3 on the same files, per file and in total.
//
// The animations are unoptimised: every frame is the whole picture. Some are
// generated here (sprites, a banner, a spinner, a ticker with its own table
// per frame, a bouncing ball restored to the background); others are made by
// ImageMagick from its built-in pictures when "convert" is installed.
// gifsicle runs as a separate process (its time includes starting it);
// without it only our sizes are shown.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "optimize/optimize_for_size.h"
#include "common/stream.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"

namespace {

namespace fs = std::filesystem;
using namespace avuz;
using Clock = std::chrono::steady_clock;

using Painter = std::function<int(int frame, int x, int y)>;

// Full-screen frames on one global table (or a table per frame), with a
// looping block and a graphic control block per frame.
void WriteAnimation(const fs::path& path, int width, int height, int frames, const std::vector<TColor>& colors,
                    bool localTables, int delay, int disposal, int transparent, const Painter& paint) {
  TGIFImage image;
  image.Header().SetScreenWidth(std::uint16_t(width));
  image.Header().SetScreenHeight(std::uint16_t(height));
  if (!localTables)
    for (TColor color : colors)
      image.GlobalMap().Append(color);
  for (int f = 0; f < frames; ++f) {
    auto frame = std::make_unique<TGIFSubImage>(&image);
    frame->SetPlacement(0, 0, width, height);
    // A table per frame: the colours rotated, as a per-frame quantizer leaves them.
    const int shift = localTables ? f % int(colors.size()) : 0;
    if (localTables)
      for (std::size_t i = 0; i < colors.size(); ++i)
        frame->LocalMap().Append(colors[(i + std::size_t(shift)) % colors.size()]);
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = frame->RowAt(y);
      for (int x = 0; x < width; ++x)
        row[x] = std::uint8_t((paint(f, x, y) - shift + int(colors.size())) % int(colors.size()));
    }
    if (f == 0)
      frame->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(*frame));
    auto control = std::make_unique<TGIFGraphicControlExtension>(*frame);
    control->SetDelay(std::uint16_t(delay));
    control->SetDisposal(disposal);
    if (transparent >= 0) {
      control->SetTransparentIndex(transparent);
      control->SetTransparent(true);
    }
    frame->Extensions().Add(std::move(control));
    image.AddFrame(std::move(frame));
  }
  image.SaveToFile(path.string());
}

std::vector<TColor> Ramp(int count) {
  std::vector<TColor> colors;
  for (int i = 0; i < count; ++i)
    colors.push_back(RGB(std::uint8_t(i * 255 / (count - 1)), std::uint8_t(128 + i * 127 / count),
                         std::uint8_t(255 - i * 255 / (count - 1))));
  return colors;
}

void GenerateOwn(const fs::path& dir, std::vector<std::string>& files) {
  auto add = [&](const std::string& name, auto&&... args) {
    WriteAnimation(dir / name, args...);
    files.push_back(name);
  };
  add("sprite_over_scene.gif", 200, 150, 20, Ramp(64), false, 6, 1, -1, [](int f, int x, int y) {
    const int sx = 10 + f * 8, sy = 40 + int(30 * std::sin(f * 0.5));
    if (x >= sx && x < sx + 24 && y >= sy && y < sy + 24)
      return 48 + (x - sx + y - sy) % 16;
    return ((x / 10) + (y / 10)) % 2 * 16 + (x + y) / 20 % 16;
  });
  add("banner.gif", 468, 60, 16, Ramp(32), false, 10, 1, -1, [](int f, int x, int y) {
    const int scroll = (x + f * 12) % 468;
    return (scroll / 6 + y / 6) % 3 == 0 && y > 15 && y < 45 ? 31 : (y * 31 / 60 + x / 117) % 24;
  });
  add("spinner.gif", 64, 64, 12, Ramp(16), false, 8, 2, 0, [](int f, int x, int y) {
    const double dx = x - 31.5, dy = y - 31.5, r = std::sqrt(dx * dx + dy * dy);
    if (r < 18 || r > 30)
      return 0;
    const double angle = std::atan2(dy, dx) / (2 * M_PI) * 12 + 12;
    return 1 + (int(angle) + f) % 12;
  });
  add("ticker_local_tables.gif", 160, 40, 10, Ramp(24), true, 20, 1, -1, [](int f, int x, int y) {
    const int digit = (x / 20 + f) % 10;
    return (x % 20 > 4 && x % 20 < 16 && y > 8 && y < 32 && ((x + y + digit) % 7 < 3)) ? 23 : (x + y) / 16 % 8;
  });
  add("bouncing_ball.gif", 120, 120, 24, Ramp(8), false, 4, 1, -1, [](int f, int x, int y) {
    const int cx = 60, cy = 20 + int(80 * std::abs(std::sin(f * M_PI / 12)));
    const int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy < 100 ? 7 : (y > 110 ? 3 : 1);
  });
}

void GenerateWithImageMagick(const fs::path& dir, std::vector<std::string>& files) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0)
    return;
  const std::vector<std::pair<std::string, std::string>> commands{
      {"rose_roll.gif", "rose: \\( +clone -roll +4+0 \\) \\( +clone -roll +4+0 \\) \\( +clone -roll +4+0 \\) "
                        "\\( +clone -roll +4+0 \\) -set delay 8 -loop 0"},
      {"logo_swirl.gif", "logo: -resize 50% \\( +clone -swirl 30 \\) \\( +clone -swirl 30 \\) \\( +clone -swirl 30 \\) "
                         "-set delay 10 -loop 0"},
      {"wizard_zoom.gif", "wizard: -resize 40% \\( +clone -distort SRT 1.05,0 \\) \\( +clone -distort SRT 1.05,0 \\) "
                          "-set delay 10 -loop 0"},
      {"gradient_dithered.gif", "-size 160x120 gradient:red-blue \\( +clone -rotate 15 -resize 160x120! \\) "
                                "\\( +clone -rotate 15 -resize 160x120! \\) -colors 32 -set delay 10 -loop 0"},
      {"moving_text.gif", "-size 200x50 xc:white -font DejaVu-Sans -pointsize 24 \\( +clone -annotate +10+35 Avuzidar \\) "
                          "\\( +clone -annotate +40+35 Avuzidar \\) \\( +clone -annotate +70+35 Avuzidar \\) "
                          "-delete 0 -set delay 12 -loop 0"},
  };
  for (const auto& [name, arguments] : commands) {
    const std::string command = "cd " + dir.string() + " && convert " + arguments + " " + name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0)
      files.push_back(name);
  }
}

struct Result {
  std::uintmax_t input = 0, ours = 0, gifsicle = 0;
  double oursMs = 0, gifsicleMs = 0;
};

double Milliseconds(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("avuz_bench_optimize_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<std::string> files;
  GenerateOwn(dir, files);
  GenerateWithImageMagick(dir, files);
  const bool withGifsicle = std::system("command -v gifsicle >/dev/null 2>&1") == 0;

  std::printf("%-26s %9s %9s %9s %7s %8s %8s\n", "file", "input", "ours", "gifsicle", "ratio", "ours ms",
              "gifs. ms");
  Result total;
  for (const std::string& name : files) {
    const fs::path in = dir / name;
    Result result;
    result.input = fs::file_size(in);

    auto start = Clock::now();
    TGIFImage image;
    image.LoadFromFile(in.string());
    OptimizeForSize(image);
    MemoryStream encoded;
    image.SaveToStream(encoded);
    result.oursMs = Milliseconds(start);
    result.ours = encoded.Bytes().size();

    if (withGifsicle) {
      const fs::path out = dir / ("gifsicle_" + name);
      start = Clock::now();
      const std::string command = "gifsicle -O3 " + in.string() + " -o " + out.string() + " 2>/dev/null";
      if (std::system(command.c_str()) == 0) {
        result.gifsicleMs = Milliseconds(start);
        result.gifsicle = fs::file_size(out);
      }
    }
    const double ratio = result.gifsicle ? double(result.ours) / double(result.gifsicle) : 0.0;
    std::printf("%-26s %9ju %9ju %9ju %7.3f %8.1f %8.1f\n", name.c_str(), result.input, result.ours, result.gifsicle,
                ratio, result.oursMs, result.gifsicleMs);
    total.input += result.input;
    total.ours += result.ours;
    total.gifsicle += result.gifsicle;
    total.oursMs += result.oursMs;
    total.gifsicleMs += result.gifsicleMs;
  }
  std::printf("%-26s %9ju %9ju %9ju %7.3f %8.1f %8.1f\n", "total", total.input, total.ours, total.gifsicle,
              total.gifsicle ? double(total.ours) / double(total.gifsicle) : 0.0, total.oursMs, total.gifsicleMs);
  std::printf("ratio: our size / gifsicle -O3 size (below 1: ours is smaller)\n");
  fs::remove_all(dir);
  return 0;
}
