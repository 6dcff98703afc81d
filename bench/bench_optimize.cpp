// Sizes reached by the animation optimizer (the CLI's "optimize --all")
// beside gifsicle -O3 on the same files, per file and in total, and whether
// each output plays exactly as its input (pictures and times, one pass).
//
//   bench_optimize [FOLDER]
//
// With a folder, every *.gif in it (bench/make_optimize_corpus.sh builds a
// corpus of real animations). Without one, a small generated set: the
// animations are unoptimised: every frame is the whole picture. Some are
// generated here (sprites, a banner, a spinner, a ticker with its own table
// per frame, a bouncing ball restored to the background); others are made by
// ImageMagick from its built-in pictures when "convert" is installed.
// gifsicle runs as a separate process (its time includes starting it);
// without it only our sizes are shown.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "optimize/optimize_for_size.h"
#include "common/stream.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "support/played_timeline.h"

namespace {

namespace fs = std::filesystem;
using namespace avuz;

using Painter = std::function<int(int frame, int x, int y)>;

// Full-screen frames on one global table (or a table per frame), with a
// looping block and a graphic control block per frame.
void WriteAnimation(const fs::path& path, int width, int height, int frames, const std::vector<TColor>& colors,
                    bool localTables, int delay, int disposal, int transparent, const Painter& paint) {
  // Every frame covers the whole screen at 0,0, so the written animations are unoptimised and
  // leave the optimizer everything to crop.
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
      // Paint returns an index into colors, and the stored index is shifted back by the table's
      // rotation. Example: 24 colours, shift 3, paint 1 stores (1 - 3 + 24) % 24 = 22, and local
      // entry 22 is colors[(22 + 3) % 24] = colors[1]. Adding the size keeps the value
      // non-negative when paint is below shift; with one global table shift is 0.
      for (int x = 0; x < width; ++x)
        row[x] = std::uint8_t((paint(f, x, y) - shift + int(colors.size())) % int(colors.size()));
    }
    if (f == 0)
      frame->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(*frame));
    auto control = std::make_unique<TGIFGraphicControlExtension>(*frame);
    control->SetDelay(std::uint16_t(delay));
    control->SetDisposal(disposal);
    // A negative transparent means none; the spinner passes 0, so its background outside the ring
    // becomes see-through.
    if (transparent >= 0) {
      control->SetTransparentIndex(transparent);
      control->SetTransparent(true);
    }
    frame->Extensions().Add(std::move(control));
    image.AddFrame(std::move(frame));
  }
  image.SaveToFile(path.string());
}

// Red rises, blue falls and green climbs from 128; count must be at least 2, since count - 1
// divides. With 8 colours, i = 0 gives 0,128,255 and i = 7 gives 255,239,0.
std::vector<TColor> Ramp(int count) {
  std::vector<TColor> colors;
  for (int i = 0; i < count; ++i)
    colors.push_back(RGB(std::uint8_t(i * 255 / (count - 1)), std::uint8_t(128 + i * 127 / count),
                         std::uint8_t(255 - i * 255 / (count - 1))));
  return colors;
}

// Writes five animations into dir and appends each name to files in the order written; add passes
// its remaining arguments to WriteAnimation after the path.
void GenerateOwn(const fs::path& dir, std::vector<std::string>& files) {
  auto add = [&](const std::string& name, auto&&... args) {
    WriteAnimation(dir / name, args...);
    files.push_back(name);
  };
  // A 24-pixel square moves 8 pixels right per frame and bobs with a sine, drawn with indices
  // 48-63 over a checkered background using 0-31.
  add("sprite_over_scene.gif", 200, 150, 20, Ramp(64), false, 6, 1, -1, [](int f, int x, int y) {
    const int sx = 10 + f * 8, sy = 40 + int(30 * std::sin(f * 0.5));
    if (x >= sx && x < sx + 24 && y >= sy && y < sy + 24)
      return 48 + (x - sx + y - sy) % 16;
    return ((x / 10) + (y / 10)) % 2 * 16 + (x + y) / 20 % 16;
  });
  // Stripes in index 31 between rows 16 and 44 shift 12 pixels per frame; the rest is a gradient
  // in indices 0-23.
  add("banner.gif", 468, 60, 16, Ramp(32), false, 10, 1, -1, [](int f, int x, int y) {
    const int scroll = (x + f * 12) % 468;
    return (scroll / 6 + y / 6) % 3 == 0 && y > 15 && y < 45 ? 31 : (y * 31 / 60 + x / 117) % 24;
  });
  // Disposal 2 with index 0 transparent: a ring between radii 18 and 30 in 12 sectors whose
  // colours advance one step per frame.
  add("spinner.gif", 64, 64, 12, Ramp(16), false, 8, 2, 0, [](int f, int x, int y) {
    const double dx = x - 31.5, dy = y - 31.5, r = std::sqrt(dx * dx + dy * dy);
    if (r < 18 || r > 30)
      return 0;
    // atan2's range of -π..π maps onto 6..18, so (int(angle) + f) % 12 stays within 0..11 and the
    // sector index within 1..12. Straight right gives 12, so frame 0 paints index 1 there.
    const double angle = std::atan2(dy, dx) / (2 * M_PI) * 12 + 12;
    return 1 + (int(angle) + f) % 12;
  });
  // A table per frame: each one is the 24 colours rotated by f % 24, with digit strokes in index
  // 23 and a background in 0-7.
  add("ticker_local_tables.gif", 160, 40, 10, Ramp(24), true, 20, 1, -1, [](int f, int x, int y) {
    const int digit = (x / 20 + f) % 10;
    return (x % 20 > 4 && x % 20 < 16 && y > 8 && y < 32 && ((x + y + digit) % 7 < 3)) ? 23 : (x + y) / 16 % 8;
  });
  add("bouncing_ball.gif", 120, 120, 24, Ramp(8), false, 4, 1, -1, [](int f, int x, int y) {
    // Radius-10 ball whose centre runs from y 20 (frame 0) to y 100 (frame 6) and back through
    // |sin|, over floor index 3 below row 110 and background 1.
    const int cx = 60, cy = 20 + int(80 * std::abs(std::sin(f * M_PI / 12)));
    const int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy < 100 ? 7 : (y > 110 ? 3 : 1);
  });
}

// Runs only when convert is on the PATH. Each command runs inside dir, and a file joins the list
// only when convert exits 0, so a missing built-in picture or font just drops that file.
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
    // The shell turns the escaped parentheses into convert's grouping operators; all output of
    // convert is discarded.
    const std::string command = "cd " + dir.string() + " && convert " + arguments + " " + name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0)
      files.push_back(name);
  }
}

// One file's sizes in bytes and processor times in milliseconds; ours stays 0 when the optimizer
// threw, and gifsicle stays 0 when gifsicle is absent or failed.
struct Result {
  std::string name;
  std::uintmax_t input = 0, ours = 0, gifsicle = 0;
  double oursMs = 0, gifsicleMs = 0;
  bool identical = false;
};

// Processor time, this process's or its finished children's: on a shared
// machine wall time says more about the neighbours.
double CpuMilliseconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  // Seconds and microseconds are summed separately: 1 s 500000 µs user plus 0 s 250000 µs system
  // gives 1000 + 750 = 1750 ms.
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// One picture stays on the screen for good however long its frames last.
bool SameTimeline(const std::vector<test::ShownPicture>& a, const std::vector<test::ShownPicture>& b) {
  if (a.size() != b.size())
    return false;
  // Times are compared only when there are several pictures, so a single picture matches on pixels
  // alone; pictures are matched in order, position by position.
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a.size() > 1 && a[i].milliseconds != b[i].milliseconds) || !test::SamePicture(a[i].picture, b[i].picture))
      return false;
  return true;
}

// Pictures and times of the input against those of our written output.
bool PlaysAlike(const std::vector<std::uint8_t>& input, const std::vector<std::uint8_t>& output) {
  // Any exception from loading or playing either side counts as a difference instead of ending the
  // run.
  try {
    TGIFImage before, after;
    MemoryStream in(input), out(output);
    before.LoadFromStream(in);
    after.LoadFromStream(out);
    return SameTimeline(test::PlayedTimeline(before), test::PlayedTimeline(after));
  } catch (const std::exception&) {
    return false;
  }
}

Result Measure(const fs::path& dir, const std::string& name, const fs::path& scratch, bool withGifsicle) {
  const fs::path in = dir / name;
  Result result;
  result.name = name;
  const std::vector<std::uint8_t> input = ReadWholeFile(in.string());
  result.input = input.size();

  std::vector<std::uint8_t> output;
  // Only this process's time around the optimizer is counted. A throw is printed to stderr and
  // leaves output empty, which gives ours 0.
  double start = CpuMilliseconds(RUSAGE_SELF);
  try {
    output = OptimizeFileForSize(input).Bytes;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
  }
  result.oursMs = CpuMilliseconds(RUSAGE_SELF) - start;
  result.ours = output.size();
  // An empty output is never played, so a failed optimization is never reported as identical.
  result.identical = !output.empty() && PlaysAlike(input, output);

  if (withGifsicle) {
    const fs::path out = scratch / "gifsicle.gif";
    // Children's time grows only once std::system has waited for the shell, so the difference is
    // gifsicle's time plus its start; on failure both time and size stay 0.
    start = CpuMilliseconds(RUSAGE_CHILDREN);
    // Every file writes the same scratch output, which is read for its size right after and
    // overwritten by the next file.
    const std::string command = "gifsicle -O3 '" + in.string() + "' -o '" + out.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) == 0) {
      result.gifsicleMs = CpuMilliseconds(RUSAGE_CHILDREN) - start;
      result.gifsicle = fs::file_size(out);
    }
  }
  return result;
}

// Zero when theirs is 0, as when gifsicle did not run; 1200 bytes against 1500 gives 0.800.
double Ratio(std::uintmax_t ours, std::uintmax_t theirs) { return theirs ? double(ours) / double(theirs) : 0.0; }

void PrintRow(const Result& r, const char* identical) {
  // Column widths match the header line in main; %ju takes the uintmax_t sizes.
  std::printf("%-58s %9ju %9ju %9ju %6.3f %9.1f %9.1f %s\n", r.name.c_str(), r.input, r.ours, r.gifsicle,
              Ratio(r.ours, r.gifsicle), r.oursMs, r.gifsicleMs, identical);
}

} // namespace

int main(int argc, char** argv) {
  // The process id in the name keeps runs that happen at the same time apart; generated files live
  // here and go with it at the end.
  const fs::path scratch = fs::temp_directory_path() / ("avuz_bench_optimize_" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  fs::path dir = scratch;
  std::vector<std::string> files;
  if (argc > 1) {
    dir = argv[1];
    // Only the folder's top level and an extension of exactly .gif; sorting by name gives the rows
    // a stable order.
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".gif")
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
  } else {
    GenerateOwn(dir, files);
    GenerateWithImageMagick(dir, files);
  }
  const bool withGifsicle = std::system("command -v gifsicle >/dev/null 2>&1") == 0;

  std::printf("%-58s %9s %9s %9s %6s %9s %9s %s\n", "file", "input", "ours", "gifsicle", "ratio", "ours ms",
              "gifs. ms", "playback");
  Result total;
  total.name = "total (" + std::to_string(files.size()) + " files)";
  std::vector<Result> results;
  // Booleans add as 0 or 1, so these count identical playbacks and outputs larger than their
  // input.
  int identical = 0, larger = 0;
  for (const std::string& name : files) {
    const Result r = Measure(dir, name, scratch, withGifsicle);
    PrintRow(r, r.identical ? "identical" : "DIFFERS");
    identical += r.identical;
    larger += r.ours > r.input;
    total.input += r.input;
    total.ours += r.ours;
    total.gifsicle += r.gifsicle;
    total.oursMs += r.oursMs;
    total.gifsicleMs += r.gifsicleMs;
    results.push_back(r);
  }
  PrintRow(total, identical == int(files.size()) ? "all identical" : "NOT ALL IDENTICAL");
  // Sorted by input size, largest first, only after the per-file rows are printed, so the table
  // keeps name order.
  std::sort(results.begin(), results.end(), [](const Result& a, const Result& b) { return a.input > b.input; });
  std::printf("five largest inputs:\n");
  for (std::size_t i = 0; i < std::min<std::size_t>(5, results.size()); ++i)
    PrintRow(results[i], results[i].ours <= results[i].gifsicle ? "not larger than gifsicle" : "LARGER THAN GIFSICLE");
  std::printf("outputs larger than their input: %d; playback identical: %d of %zu\n", larger, identical, files.size());
  // Time ratio is 0 when gifsicle's total time is 0.
  std::printf("size ratio %.3f, time ratio %.2f (ours / gifsicle -O3; processor time, gifsicle's with its start)\n",
              Ratio(total.ours, total.gifsicle), total.gifsicleMs > 0 ? total.oursMs / total.gifsicleMs : 0.0);
  // Removes the scratch folder only; a folder given on the command line is left untouched.
  fs::remove_all(scratch);
  return 0;
}
