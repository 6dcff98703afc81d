// Quality and speed of colour reduction on photographic-like pictures, with
// ImageMagick's own 256-colour reduction of the same pictures beside ours.
//
// The pictures are generated: smooth gradients, soft blobs, hard-edged
// shapes and sensor-like noise, about 2 megapixels each. ImageMagick runs as
// a separate process on PPM files; its time is given both as the whole
// process and net of a plain PPM copy by the same process.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "color/reduce_colors.h"
#include "raster/bitmap.h"

namespace {

using avuz::Bitmap;
using Clock = std::chrono::steady_clock;

struct Picture {
  std::string name;
  Bitmap bitmap;
};

std::uint8_t Clamp(double v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); }

// The picture is layered: a tilted-wave gradient, soft blobs blended over it, hard discs painted
// on top, then noise. Every random draw comes from one generator seeded by `seed`, in a fixed
// order, so one seed gives one picture on one standard library.
Picture MakePicture(const std::string& name, int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::normal_distribution<double> noise(0, 4);
  struct Blob {
    double x, y, radius, r, g, b;
  };
  // Blobs are centred anywhere in the picture, with radii from 5% to 30% of the width and random
  // colours.
  std::vector<Blob> blobs(12);
  for (Blob& blob : blobs)
    blob = {unit(random) * width, unit(random) * height, (0.05 + 0.25 * unit(random)) * width,
            unit(random) * 255, unit(random) * 255, unit(random) * 255};
  struct Disc {
    double x, y, radius, r, g, b;
  };
  std::vector<Disc> discs(25);
  // Discs are smaller than blobs, with radii from 1% to 7% of the width.
  for (Disc& disc : discs)
    disc = {unit(random) * width, unit(random) * height, (0.01 + 0.06 * unit(random)) * width,
            unit(random) * 255, unit(random) * 255, unit(random) * 255};
  // An angle in about 0..2π that sets the direction in which the gradient's wave runs.
  const double tilt = unit(random) * 6.28;

  Picture picture{name, Bitmap(width, height, avuz::PixelFormat::Bits24)};
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width, v = double(y) / height;
      // Sky-to-ground gradient with a slow wave, like light across a scene.
      const double wave = 0.5 + 0.5 * std::sin(6 * (u * std::cos(tilt) + v * std::sin(tilt)));
      double r = 40 + 120 * v + 40 * wave, g = 70 + 90 * (1 - v) + 30 * wave, b = 180 * (1 - v) + 30;
      // The weight starts at 1 so the gradient counts once in the average. At a blob's centre,
      // with the other blobs far away, the blob gets 1.5/2.5, which is 60% of the colour.
      double weight = 1;
      for (const Blob& blob : blobs) {
        const double d2 = ((x - blob.x) * (x - blob.x) + (y - blob.y) * (y - blob.y)) / (blob.radius * blob.radius);
        // The weight falls off as a Gaussian: at one radius from the centre d2 is 1 and w is
        // 1.5·e⁻¹, about 0.55.
        const double w = std::exp(-d2) * 1.5;
        r += w * blob.r;
        g += w * blob.g;
        b += w * blob.b;
        weight += w;
      }
      r /= weight;
      g /= weight;
      b /= weight;
      // Discs overwrite the colour instead of blending into it, which gives hard edges. A later
      // disc covers an earlier one where they overlap.
      for (const Disc& disc : discs)
        if ((x - disc.x) * (x - disc.x) + (y - disc.y) * (y - disc.y) < disc.radius * disc.radius) {
          // The shade grows from 0.75 at the disc's top edge (y = disc.y − radius) to 1.0 at its
          // bottom edge (y = disc.y + radius).
          const double shade = 0.75 + 0.25 * (y - disc.y + disc.radius) / (2 * disc.radius);
          r = disc.r * shade;
          g = disc.g * shade;
          b = disc.b * shade;
        }
      // The 24-bit rows hold blue, green, red, so red goes to byte 2. Each channel takes its own
      // noise draw with a standard deviation of 4.
      row[3 * x + 2] = Clamp(r + noise(random));
      row[3 * x + 1] = Clamp(g + noise(random));
      row[3 * x] = Clamp(b + noise(random));
    }
  }
  return picture;
}

struct Quality {
  double mse, psnr;
};

// Iterates over the source's size, so `other` must be at least as large. The MSE is taken per
// channel, sum / (3·w·h). For example, an MSE of 65.025 gives 10·log10(1000) = 30 dB, and an MSE
// of 0 makes the PSNR infinite.
Quality Compare(const Bitmap& source, const Bitmap& other) {
  double sum = 0;
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) {
      const avuz::TColor a = source.Pixel(x, y), b = other.Pixel(x, y);
      const double dr = double(avuz::GetRValue(a)) - avuz::GetRValue(b);
      const double dg = double(avuz::GetGValue(a)) - avuz::GetGValue(b);
      const double db = double(avuz::GetBValue(a)) - avuz::GetBValue(b);
      sum += dr * dr + dg * dg + db * db;
    }
  const double mse = sum / (3.0 * source.Width() * source.Height());
  return {mse, 10 * std::log10(255.0 * 255.0 / mse)};
}

// Writes a binary P6 PPM, turning each row's blue-green-red bytes into the red-green-blue order
// that PPM stores.
void WritePpm(const Bitmap& bitmap, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << bitmap.Width() << ' ' << bitmap.Height() << "\n255\n";
  std::vector<char> row(std::size_t(bitmap.Width()) * 3);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* in = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      row[3 * std::size_t(x)] = char(in[3 * x + 2]);
      row[3 * std::size_t(x) + 1] = char(in[3 * x + 1]);
      row[3 * std::size_t(x) + 2] = char(in[3 * x]);
    }
    out.write(row.data(), std::streamsize(row.size()));
  }
}

// Reads the header with >>. Then get() takes the single whitespace byte after the maximum value;
// without it the pixel data would start one byte early.
Bitmap ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  if (magic != "P6" || maximum != 255)
    throw std::runtime_error("unexpected PPM from ImageMagick: " + path);
  Bitmap bitmap(width, height, avuz::PixelFormat::Bits24);
  std::vector<char> row(std::size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    in.read(row.data(), std::streamsize(row.size()));
    for (int x = 0; x < width; ++x)
      bitmap.SetPixel(x, y, avuz::RGB(std::uint8_t(row[3 * std::size_t(x)]), std::uint8_t(row[3 * std::size_t(x) + 1]),
                                      std::uint8_t(row[3 * std::size_t(x) + 2])));
  }
  return bitmap;
}

// Best of a few runs, in seconds.
template <typename Run>
double BestTime(int runs, Run run) {
  // Starts high so the first run always replaces it.
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// The shell command's time is the best of two runs. A nonzero exit throws, and main does not catch
// it, so the benchmark stops.
double RunCommand(const std::string& command) {
  return BestTime(2, [&] {
    if (std::system(command.c_str()) != 0)
      throw std::runtime_error("failed: " + command);
  });
}

// Pairs one of our palette and dither settings with ImageMagick options meant to do the same
// reduction.
struct Config {
  const char* label;
  avuz::TPaletteMethod method;
  avuz::TDitherStyle dither;
  const char* magickOptions;
};

const Config kConfigs[] = {
    {"optimized-8 nearest", avuz::pmOptimized, avuz::dsNearest, "-dither None -colors 256"},
    {"optimized-8 floyd-steinberg", avuz::pmOptimized, avuz::dsFloydSteinberg, "-dither FloydSteinberg -colors 256"},
    {"web216 nearest", avuz::pmNetscape216, avuz::dsNearest, "-dither None -remap netscape:"},
    {"web216 floyd-steinberg", avuz::pmNetscape216, avuz::dsFloydSteinberg, "-dither FloydSteinberg -remap netscape:"},
};

} // namespace

int main() {
  // ImageMagick counts as present when `convert -version` exits with 0. Without it the ImageMagick
  // columns are replaced by a note.
  const bool withMagick = std::system("convert -version > /dev/null 2>&1") == 0;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "avuz_bench_color_reduce";
  std::filesystem::create_directories(folder);

  std::vector<Picture> pictures;
  pictures.push_back(MakePicture("landscape 1920x1080", 1920, 1080, 1));
  pictures.push_back(MakePicture("square 1448x1448", 1448, 1448, 2));
  pictures.push_back(MakePicture("portrait 1200x1800", 1200, 1800, 3));

  std::printf("%-20s %-28s | %8s %8s %7s | %8s %8s %8s %7s\n", "picture", "reduction", "ours MP/s", "MSE",
              "PSNR", "IM MP/s", "IM net", "MSE", "PSNR");
  for (const Picture& picture : pictures) {
    const double megapixels = picture.bitmap.Width() * double(picture.bitmap.Height()) / 1e6;
    // The same two files are reused and overwritten for every picture and every reduction.
    const std::string input = (folder / "in.ppm").string(), output = (folder / "out.ppm").string();
    double copyTime = 0;
    if (withMagick) {
      WritePpm(picture.bitmap, input);
      // Times a plain PPM-to-PPM conversion, which is subtracted from each reduction to give the
      // net column.
      copyTime = RunCommand("convert " + input + " " + output);
    }
    for (const Config& config : kConfigs) {
      Bitmap reduced;
      const double seconds = BestTime(3, [&] {
        // Each run starts from a fresh copy of the picture, and the copy's time counts in the
        // measurement.
        Bitmap source = picture.bitmap;
        reduced = avuz::ReduceBitmapColors(source, config.method, config.dither, 8);
      });
      const Quality ours = Compare(picture.bitmap, reduced);
      std::printf("%-20s %-28s | %9.1f %8.2f %7.2f |", picture.name.c_str(), config.label, megapixels / seconds,
                  ours.mse, ours.psnr);
      if (withMagick) {
        const double magickTime = RunCommand("convert " + input + " " + config.magickOptions + " " + output);
        // Scores ImageMagick's output, read back from out.ppm, against the same original picture.
        const Quality magick = Compare(picture.bitmap, ReadPpm(output));
        std::printf(" %8.1f %8.1f %8.2f %7.2f", megapixels / magickTime,
                    megapixels / std::max(1e-6, magickTime - copyTime), magick.mse, magick.psnr);
      } else {
        std::printf(" %8s", "(no ImageMagick)");
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(folder);
  return 0;
}
