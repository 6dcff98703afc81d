// Decoding plus compositing every frame to 32-bit RGBA, against giflib's
// decode alone (DGifSlurp: indices only), in one run on the same files.
//
// Columns (Mpixel/s of canvas shown, fastest repetition): giflib's
// DGifSlurp; our decode alone; our decode plus the row compositor; our
// decode plus the painter's frame-bitmap compositing (what every composite
// cost before the row compositor). The ratio is giflib's decode time over
// ours with compositing.
//
// Usage: bench_compositing [--quick] [FILE.gif | DIR ...]
//   Generated animations always run; files given are added, each folder's
//   *.gif (bench/make_optimize_corpus.sh builds a corpus of real animations)
//   as one set. Totals per set and over all.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gif_lib.h>
#include <random>
#include <string>
#include <vector>

#include "bench_animations.h"
#include "common/stream.h"
#include "gif/animation_frames.h"
#include "gif/frame_compositor.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "support/giflib_memory.h"

namespace {

using namespace avuz;

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::uint8_t> Saved(TGIFImage& image) {
  MemoryStream bytes;
  image.SaveToStream(bytes);
  return bytes.TakeBytes();
}

// Frames of random places and sizes over a full first frame, with
// transparency and every disposal: what compositing has to work for.
std::vector<std::uint8_t> PatchedAnimation(int width, int height, int frames, unsigned seed) {
  std::mt19937 random(seed);
  auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  auto image = bench::StripedAnimation(width, height, 1, 7, 5);
  for (int f = 1; f < frames; ++f) {
    auto frame = std::make_unique<TGIFSubImage>(image.get());
    const int w = uniform(width / 4, width), h = uniform(height / 4, height);
    frame->SetPlacement(uniform(0, width - w), uniform(0, height - h), w, h);
    for (int y = 0; y < h; ++y) {
      std::uint8_t* row = frame->RowAt(y);
      for (int x = 0; x < w; ++x)
        row[x] = std::uint8_t(((x / 5) ^ (y / 3)) % 3 == 0 ? 0 : (x + y + f) & 0xFF);
    }
    auto control = std::make_unique<TGIFGraphicControlExtension>(*frame);
    control->SetDelay(5);
    control->SetDisposal(uniform(1, 3));
    control->SetTransparentIndex(0);
    control->SetTransparent(true);
    frame->Extensions().Add(std::move(control));
    image->AddFrame(std::move(frame));
  }
  return Saved(*image);
}

struct Input {
  std::string set;
  std::string name;
  std::vector<std::uint8_t> file;
};

struct Totals {
  std::string set;
  double pixels = 0, giflib = 0, ours = 0, painter = 0;
};

void AddPath(const std::string& path, std::vector<Input>& inputs) {
  namespace fs = std::filesystem;
  if (!fs::is_directory(path)) {
    inputs.push_back({"files", fs::path(path).filename().string(), ReadWholeFile(path)});
    return;
  }
  std::vector<fs::path> gifs;
  for (const auto& entry : fs::directory_iterator(path))
    if (entry.path().extension() == ".gif")
      gifs.push_back(entry.path());
  std::sort(gifs.begin(), gifs.end());
  for (const fs::path& gif : gifs)
    inputs.push_back({fs::path(path).filename().string(), gif.filename().string(), ReadWholeFile(gif.string())});
}

void PrintTotals(const Totals& t) {
  std::printf("%-24s %8.1f | %8.1f %8s %8.1f %8.1f | %5.2fx %5.2fx\n", ("= " + t.set).substr(0, 24).c_str(), t.pixels,
              t.pixels / t.giflib, "", t.pixels / t.ours, t.pixels / t.painter, t.giflib / t.ours,
              t.giflib / t.painter);
}

std::uint64_t CanvasPixelsShown(const std::vector<std::uint8_t>& file) {
  TGIFImage image;
  ByteViewStream in(file);
  image.LoadFromStream(in);
  std::uint64_t shown = 0;
  CompositeAnimationFrames(image, std::nullopt, [&](int, const Bitmap& picture, int) {
    shown += std::uint64_t(picture.Width()) * std::uint64_t(picture.Height());
    return true;
  });
  return shown;
}

} // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0); // rows appear as they are measured
  bool quick = false;
  std::vector<Input> inputs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      quick = true;
    else
      AddPath(argv[i], inputs);
  }
  inputs.insert(inputs.begin(),
                {{"generated", "stripes 640x480x30", Saved(*bench::StripedAnimation(640, 480, 30, 9, 5))},
                 {"generated", "stripes 1920x1080x8", Saved(*bench::StripedAnimation(1920, 1080, 8, 17, 5))},
                 {"generated", "patches 480x360x40", PatchedAnimation(480, 360, 40, 1)},
                 {"generated", "small 100x100x400", PatchedAnimation(100, 100, 400, 2)}});
  const double target = quick ? 20e6 : 200e6;

  std::printf("Decode + composite to RGBA against giflib %d.%d.%d DGifSlurp (Mpixel/s of canvas shown; ratio = giflib time / ours)\n",
              GIFLIB_MAJOR, GIFLIB_MINOR, GIFLIB_RELEASE);
  std::printf("%-24s %8s | %8s %8s %8s %8s | %6s %6s\n", "animation", "Mpixels", "giflib", "decode", "compose",
              "painter", "ratio", "before");
  std::vector<Totals> sets;
  Totals overall{"total"};
  for (Input& input : inputs) {
    if (sets.empty() || sets.back().set != input.set)
      sets.push_back({input.set});
    const std::uint64_t pixels = CanvasPixelsShown(input.file);
    if (pixels == 0)
      continue;
    const int repetitions = std::max(1, int(std::ceil(target / double(pixels))));
    double giflib = 1e30, decode = 1e30, compose = 1e30, painter = 1e30;
    for (int r = 0; r <= repetitions; ++r) { // the first warms up
      const double g = Seconds([&] {
        test::MemoryCursor cursor{&input.file, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&cursor, test::ReadFromMemory, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK)
          std::fprintf(stderr, "%s: giflib fails\n", input.name.c_str());
        DGifCloseFile(gif, &error);
      });
      const double d = Seconds([&] {
        TGIFImage image;
        ByteViewStream in(input.file);
        image.LoadFromStream(in);
      });
      const double c = Seconds([&] {
        TGIFImage image;
        ByteViewStream in(input.file);
        image.LoadFromStream(in);
        CompositeAnimationFrames(image, std::nullopt, [](int, const Bitmap&, int) { return true; });
      });
      // The painter is slow: one run tells its speed well enough.
      const double p = r == 1 ? Seconds([&] {
        TGIFImage image;
        ByteViewStream in(input.file);
        image.LoadFromStream(in);
        PlayThroughPainter(image, RGB(0, 0, 0), [](int, const Bitmap&, int) { return true; });
      })
                              : 1e30;
      if (r == 0)
        continue;
      giflib = std::min(giflib, g);
      decode = std::min(decode, d);
      compose = std::min(compose, c);
      painter = std::min(painter, p);
    }
    const double mp = double(pixels) / 1e6;
    std::printf("%-24s %8.1f | %8.1f %8.1f %8.1f %8.1f | %5.2fx %5.2fx\n", input.name.substr(0, 24).c_str(), mp,
                mp / giflib, mp / decode, mp / compose, mp / painter, giflib / compose, giflib / painter);
    for (Totals* t : {&sets.back(), &overall}) {
      t->pixels += mp;
      t->giflib += giflib;
      t->ours += compose;
      t->painter += painter;
    }
  }
  for (const Totals& t : sets)
    PrintTotals(t);
  PrintTotals(overall);
  return 0;
}
