// GIF codec speed against giflib, in one run on the same animations.
//
// Generated animations (photographic noise, flat areas, dithered 256-colour
// frames, interlaced frames, many small frames) are written by giflib's
// encoder. Decoding: giflib's DGifSlurp against TGIFImage::LoadFromStream.
// Encoding: giflib's EGifPut* calls (EGifPutLine row by row, in interlace
// order where asked) against TGIFImage::SaveToStream of the same frames.
// Both sides work from memory to memory. Results are checked against each
// other before anything is timed.
//
// Usage: bench_gif_codec [--quick] [--only TEXT]
//   --quick: a tenth of the repetitions; --only: the animations whose name
//   contains TEXT.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gif_lib.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/stream.h"
#include "gif/gif_image.h"
#include "support/giflib_memory.h"

namespace {

using avuz::ByteViewStream;
using avuz::MemoryStream;
using avuz::TGIFImage;
using avuz::test::MemoryCursor;
using avuz::test::ReadFromMemory;
using avuz::test::WriteToMemory;

// Any failed giflib call ends the run with exit status 2, while main returns 1 when the two codecs
// disagree, so a broken giflib setup can be told apart from a decoding difference.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "giflib: %s failed\n", what);
    std::exit(2);
  }
}

// One frame as the generator makes it.
struct Frame {
  int width = 0, height = 0;
  // Only changes the order in which EncodeWithGiflib sends rows; pixels stay in row order either
  // way.
  bool interlaced = false;
  int localColors = 0; // 0: the global table
  std::vector<std::uint8_t> pixels; // row order
};

// Frames with no local table use the global table of globalColors entries. EncodeWithGiflib places
// every frame at 0,0.
struct Animation {
  std::string name;
  int width = 0, height = 0;
  int globalColors = 256;
  std::vector<Frame> frames;
  // Summed in 64 bits because main multiplies it by the repetitions and adds the results into the
  // total. For example, 480 x 360 x 30 frames gives 5,184,000.
  std::uint64_t Pixels() const {
    std::uint64_t n = 0;
    for (const Frame& f : frames)
      n += std::uint64_t(f.width) * f.height;
    return n;
  }
};

// Colour i is (i*7+seed, 255-i, i*13+seed), each cut to a byte. For i = 40 and seed 3 that is (27,
// 215, 11). The global table uses seed 0 and local tables seed 3, so a local table differs from
// the global one. The counts used here (256, 16, 64) are powers of two, as GifMakeMapObject
// requires.
std::vector<GifColorType> Palette(int colors, int seed) {
  std::vector<GifColorType> palette(static_cast<std::size_t>(colors));
  for (int i = 0; i < colors; ++i)
    palette[std::size_t(i)] = {GifByteType(i * 7 + seed), GifByteType(255 - i), GifByteType(i * 13 + seed)};
  return palette;
}

std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y)
      rows.push_back(y);
    return rows;
  }
  // These are the GIF interlace passes. For height 10 the rows come out as 0, 8, 4, 2, 6, 1, 3, 5,
  // 7, 9, with each row exactly once.
  const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = starts[pass]; y < height; y += steps[pass])
      rows.push_back(y);
  return rows;
}

// Writes the animation with giflib's encoder, as a GIF89a file with a
// looping block and a graphic control block per frame.
void EncodeWithGiflib(const Animation& animation, std::vector<std::uint8_t>& out) {
  // The timed loop reuses one output vector. Clearing it keeps each encoding from being appended
  // to the last, while the vector keeps its capacity.
  out.clear();
  MemoryCursor cursor{&out, 0};
  int error = 0;
  // The cursor is a local that lives until EGifCloseFile, and every write goes through it into
  // out.
  GifFileType* gif = EGifOpen(&cursor, WriteToMemory, &error);
  Check(gif != nullptr, "EGifOpen");
  // Forces a GIF89a header, because the file carries application and graphic control extensions.
  EGifSetGifVersion(gif, true);
  const std::vector<GifColorType> global = Palette(animation.globalColors, 0);
  ColorMapObject* globalMap = GifMakeMapObject(animation.globalColors, global.data());
  Check(EGifPutScreenDesc(gif, animation.width, animation.height, 8, 0, globalMap) == GIF_OK, "screen");
  GifFreeMapObject(globalMap);
  // The NETSCAPE2.0 sub-block: id 1, then a little-endian loop count of 0, which means loop
  // forever.
  const std::uint8_t loop[3] = {1, 0, 0};
  // Written as leader, two blocks and trailer because this extension has two data sub-blocks,
  // while EGifPutExtension writes only one.
  Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK, "leader");
  Check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK, "block");
  Check(EGifPutExtensionBlock(gif, 3, loop) == GIF_OK, "block");
  Check(EGifPutExtensionTrailer(gif) == GIF_OK, "trailer");
  for (const Frame& frame : animation.frames) {
    // Fields in order: disposal, user-input flag, a delay of 5 hundredths of a second, and no
    // transparent colour. EGifGCBToExtension packs them into the 4-byte block.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 5, NO_TRANSPARENT_COLOR};
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_OK, "control");
    ColorMapObject* local = nullptr;
    if (frame.localColors > 0) {
      const std::vector<GifColorType> colors = Palette(frame.localColors, 3);
      local = GifMakeMapObject(frame.localColors, colors.data());
    }
    Check(EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, frame.interlaced, local) == GIF_OK, "image");
    GifFreeMapObject(local);
    // EGifPutLine takes lines in file order, so interlaced frames are fed in pass order. Each line
    // is still found at y*width in the row-ordered pixels. The const_cast is there because
    // giflib's signature is not const.
    for (int y : RowOrder(frame.height, frame.interlaced))
      Check(EGifPutLine(gif, const_cast<GifPixelType*>(frame.pixels.data()) + std::size_t(y) * frame.width,
                        frame.width) == GIF_OK,
            "line");
  }
  // Also frees gif; the error code is not reported beyond the check.
  Check(EGifCloseFile(gif, &error) == GIF_OK, "close");
}

// Decodes with giflib; the frames' pixels in row order.
std::vector<std::vector<std::uint8_t>> DecodeWithGiflib(std::vector<std::uint8_t>& bytes) {
  MemoryCursor cursor{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&cursor, ReadFromMemory, &error);
  Check(gif != nullptr, "DGifOpen");
  // DGifSlurp places interlaced lines at their rows. Main's check, which compares these rasters
  // directly with the generator's row-order pixels, relies on that.
  Check(DGifSlurp(gif) == GIF_OK, "DGifSlurp");
  std::vector<std::vector<std::uint8_t>> frames;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const std::uint8_t* raster = image.RasterBits;
    // Copies width*height bytes per frame before DGifCloseFile releases giflib's buffers.
    frames.emplace_back(raster, raster + std::size_t(image.ImageDesc.Width) * image.ImageDesc.Height);
  }
  DGifCloseFile(gif, &error);
  return frames;
}

// ---- the animations -----------------------------------------------------------

std::uint8_t Clamp(double value) { return std::uint8_t(std::clamp(value, 0.0, 255.0)); }

// Each value is 128, plus up to ±60 and ±50 from two waves that move with t, plus Gaussian noise
// with deviation 10, then clamped. At x = y = t = 0 the base is 178. The fixed seed makes every
// run produce the same frames.
Animation PhotoNoise(const char* name, int width, int height, int frames, bool interlaced, unsigned seed) {
  Animation animation{name, width, height, 256, {}};
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 10.0);
  for (int t = 0; t < frames; ++t) {
    Frame frame{width, height, interlaced, 0, std::vector<std::uint8_t>(std::size_t(width) * height)};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        frame.pixels[std::size_t(y) * width + x] =
            Clamp(128 + 60 * std::sin(x / 37.0 + t / 5.0) + 50 * std::cos(y / 23.0 - t / 7.0) + noise(random));
    animation.frames.push_back(std::move(frame));
  }
  return animation;
}

// The background is index 1. Twelve rectangles use indices 2 to 13, all inside the 16-colour
// table.
Animation FlatAreas(int width, int height, int frames) {
  Animation animation{"flat areas", width, height, 16, {}};
  for (int t = 0; t < frames; ++t) {
    Frame frame{width, height, false, 0, std::vector<std::uint8_t>(std::size_t(width) * height, 1)};
    for (int r = 0; r < 12; ++r) {
      // Each rectangle moves 5 right and 3 down per frame, and its corner wraps around the edges.
      // Its far edges are clipped, so a rectangle never wraps across an edge. For r = 0 and t = 0
      // it covers 0..40 by 0..30.
      const int left = (r * 97 + t * 5) % width, top = (r * 61 + t * 3) % height;
      const int right = std::min(width, left + 40 + r * 9), bottom = std::min(height, top + 30 + r * 7);
      for (int y = top; y < bottom; ++y)
        std::fill(frame.pixels.begin() + std::ptrdiff_t(y) * width + left,
                  frame.pixels.begin() + std::ptrdiff_t(y) * width + right, std::uint8_t(2 + r));
    }
    animation.frames.push_back(std::move(frame));
  }
  return animation;
}

Animation Dithered256(int width, int height, int frames) {
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  Animation animation{"dithered 256 colours", width, height, 256, {}};
  for (int t = 0; t < frames; ++t) {
    Frame frame{width, height, false, 0, std::vector<std::uint8_t>(std::size_t(width) * height)};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The high nibble is a column band (0..14) moved on by t. The low part is a row band plus
        // 0 or 1 from the Bayer matrix. y*15/height is at most 14 for y < height, so level stays
        // at most 255. For example, x = 479, y = 359 and t = 0 give 224 + 14 + 0 = 238.
        const int level = (x * 15 / width + t) % 16 * 16 + (y * 15 / height) + bayer[y & 3][x & 3] / 8;
        frame.pixels[std::size_t(y) * width + x] = std::uint8_t(level);
      }
    animation.frames.push_back(std::move(frame));
  }
  return animation;
}

// 6000 frames of 24 x 24. Odd frames carry their own 64-colour table, and frames with t divisible
// by 3 are interlaced unless they carry a table.
Animation SmallFrames(int size, int frames) {
  Animation animation{"many small frames", size, size, 64, {}};
  std::mt19937 random(9);
  for (int t = 0; t < frames; ++t) {
    Frame frame{size, size, t % 3 == 0, t % 2 ? 64 : 0, std::vector<std::uint8_t>(std::size_t(size) * size)};
    if (frame.localColors > 0)
      frame.interlaced = false; // our writer drops the flag with a local table
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        frame.pixels[std::size_t(y) * size + x] =
            std::uint8_t((x / 4 + y / 4 + t + int(random() % 3)) % 64);
    animation.frames.push_back(std::move(frame));
  }
  return animation;
}

// ---- timing -------------------------------------------------------------------

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// pixels covers one pass; the four times are totals for all repetitions.
struct Row {
  std::string name;
  std::uint64_t pixels = 0; // per pass
  int repetitions = 0;
  double oursDecode = 0, giflibDecode = 0, oursEncode = 0, giflibEncode = 0;
};

void Print(const Row& row) {
  // mp is megapixels over all repetitions. Each speed is mp / seconds, and a ratio above 1 means
  // this engine was faster. For example, 5,184,000 pixels x 9 repetitions = 46.656 Mpixel, and 0.5
  // s gives 93.3 Mpixel/s.
  const double mp = double(row.pixels) * row.repetitions / 1e6;
  std::printf("%-22s %8.1f | %8.1f %8.1f %6.2fx | %8.1f %8.1f %6.2fx\n", row.name.c_str(), mp,
              mp / row.oursDecode, mp / row.giflibDecode, row.giflibDecode / row.oursDecode, mp / row.oursEncode,
              mp / row.giflibEncode, row.giflibEncode / row.oursEncode);
}

} // namespace

int main(int argc, char** argv) {
  bool quick = false;
  std::string only;
  // Unknown arguments are ignored, and so is a trailing --only with no text after it.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      quick = true;
    else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
      only = argv[++i];
  }
  // Decoded pixels per animation kind and implementation; 5 kinds × 45 M.
  const double target = quick ? 4.5e6 : 45e6;

  std::vector<Animation> animations;
  animations.push_back(PhotoNoise("photographic noise", 480, 360, 30, false, 1));
  animations.push_back(FlatAreas(640, 480, 30));
  animations.push_back(Dithered256(480, 360, 30));
  animations.push_back(PhotoNoise("interlaced", 480, 360, 30, true, 2));
  animations.push_back(SmallFrames(24, 6000));

  // The version is the one from the giflib header used to build this program.
  std::printf("GIF decoding and encoding, this engine against giflib %d.%d.%d (Mpixel/s, fastest repetition; ratio = giflib time / ours)\n",
              GIFLIB_MAJOR, GIFLIB_MINOR, GIFLIB_RELEASE);
  std::printf("%-22s %8s | %8s %8s %7s | %8s %8s %7s\n", "animation", "Mpixels", "dec ours", "giflib", "ratio",
              "enc ours", "giflib", "ratio");

  Row total{"total"};
  for (Animation& animation : animations) {
    // With no --only the search text is empty, which every name contains, so all animations run.
    if (animation.name.find(only) == std::string::npos)
      continue;
    std::vector<std::uint8_t> file;
    EncodeWithGiflib(animation, file);

    // Check before timing: we read what giflib reads, and giflib reads what
    // we write.
    TGIFImage document;
    {
      ByteViewStream in(file);
      document.LoadFromStream(in);
    }
    const auto reference = DecodeWithGiflib(file);
    if (document.Frames().Count() != int(reference.size())) {
      std::fprintf(stderr, "%s: frame count differs\n", animation.name.c_str());
      return 1;
    }
    for (int i = 0; i < document.Frames().Count(); ++i) {
      const auto& frame = document.Frames()[i];
      // Two conditions: this engine's indices must match giflib's, and giflib's must match the
      // generated pixels.
      if (!std::equal(reference[std::size_t(i)].begin(), reference[std::size_t(i)].end(), frame.Indices()) ||
          reference[std::size_t(i)] != animation.frames[std::size_t(i)].pixels) {
        std::fprintf(stderr, "%s: frame %d decodes differently\n", animation.name.c_str(), i);
        return 1;
      }
    }
    // Round trip: what this engine writes must decode in giflib to the same reference frames.
    MemoryStream saved;
    document.SaveToStream(saved);
    std::vector<std::uint8_t> ours = saved.TakeBytes();
    if (DecodeWithGiflib(ours) != reference) {
      std::fprintf(stderr, "%s: giflib reads our file differently\n", animation.name.c_str());
      return 1;
    }

    Row row{animation.name, animation.Pixels()};
    // For example, 45e6 / 5,184,000 = 8.68 gives 9 repetitions, 45e6 / 9,216,000 gives 5, and 45e6
    // / 3,456,000 gives 14. With --quick these become 1, 1 and 2.
    row.repetitions = std::max(1, int(std::ceil(target / double(row.pixels))));
    std::vector<std::uint8_t> giflibOut;
    // EncodeWithGiflib clears but does not shrink this vector, so after this reservation the timed
    // encodings mostly write into memory that already exists.
    giflibOut.reserve(file.size() * 2);
    MemoryStream ourOut;
    // Each repetition times all four, one after the other, and the fastest
    // repetition of each counts: load from other processes then hits both
    // sides alike instead of whichever block it happens to fall on.
    double giflibDecode = 1e30, oursDecode = 1e30, giflibEncode = 1e30, oursEncode = 1e30;
    for (int r = 0; r < row.repetitions + 1; ++r) { // one more: the first warms up
      const double gd = Seconds([&] {
        // A fresh cursor each time makes every decode start at byte 0 of the same file.
        MemoryCursor cursor{&file, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&cursor, ReadFromMemory, &error);
        Check(gif && DGifSlurp(gif) == GIF_OK, "DGifSlurp");
        DGifCloseFile(gif, &error);
      });
      // Includes building and destroying the TGIFImage, just as the giflib side includes
      // DGifCloseFile.
      const double od = Seconds([&] {
        TGIFImage image;
        ByteViewStream in(file);
        image.LoadFromStream(in);
      });
      // giflib encodes from the generator's frames, building its colour tables each time. This
      // engine saves the document loaded during the check.
      const double ge = Seconds([&] { EncodeWithGiflib(animation, giflibOut); });
      const double oe = Seconds([&] {
        // The stream is rewound so that each save overwrites the previous one instead of growing
        // it.
        ourOut.Seek(0);
        document.SaveToStream(ourOut);
      });
      if (r == 0)
        continue;
      giflibDecode = std::min(giflibDecode, gd);
      oursDecode = std::min(oursDecode, od);
      giflibEncode = std::min(giflibEncode, ge);
      oursEncode = std::min(oursEncode, oe);
    }
    // The best single pass, scaled to the number of repetitions. For example, a best of 0.05 s
    // over 9 repetitions counts as 0.45 s.
    row.giflibDecode = giflibDecode * row.repetitions;
    row.oursDecode = oursDecode * row.repetitions;
    row.giflibEncode = giflibEncode * row.repetitions;
    row.oursEncode = oursEncode * row.repetitions;
    Print(row);
    // Pixels are added already multiplied by repetitions, so setting the total row's repetitions
    // to 1 gives the right megapixels.
    total.pixels += row.pixels * std::uint64_t(row.repetitions);
    total.giflibDecode += row.giflibDecode;
    total.oursDecode += row.oursDecode;
    total.giflibEncode += row.giflibEncode;
    total.oursEncode += row.oursEncode;
  }
  total.repetitions = 1;
  Print(total);
  std::printf("(%.0f M pixels decoded and encoded by each implementation)\n", double(total.pixels) / 1e6);
  return 0;
}
