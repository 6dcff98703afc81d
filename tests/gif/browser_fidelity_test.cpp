// Unusual and damaged files play as browsers play them, and a file that
// opened saves to one that plays the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "common/stream.h"
#include "gif/animation_frames.h"
#include "gif/gif_image.h"
#include "support/expect_gif_error.h"
#include "support/gif_fixtures.h"
#include "support/lzw_test_data.h"

namespace avuz {
namespace {

using test::GifBytes;
using Bytes = std::vector<std::uint8_t>;

// One image block. Pixels are coded as a clear code and a literal each, so
// every code keeps the starting width; codes, when given, replace them.
struct Block {
  // Position and size as written in the image descriptor; a zero size is allowed, to test frames
  // that take the screen.
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<int> pixels = {}; // in the order the data fills the frame
  std::vector<TColor> local = {};
  bool interlaced = false;
  bool endCode = true;   // without it, the data stops after the pixels
  bool terminator = true; // without it, the file ends inside the data
  // Explicit (code, bit width) pairs for hand-made data; when given, pixels and endCode are not
  // used.
  std::vector<std::pair<int, int>> codes = {};
};

// Builds an image descriptor, an optional local table and LZW data with code size 2, so clear is
// 4, end is 5 and codes start 3 bits wide.
Bytes ImageBlock(const Block& block) {
  GifBytes bytes;
  int depth = 1;
  // Smallest depth with 2^depth at least the table size, and at least 1; for example 2 colours
  // give depth 1 and 3 give depth 2.
  while ((1 << depth) < int(block.local.size()))
    ++depth;
  // 0x80 flags a local table whose size field holds depth - 1; 0x40 flags interlacing.
  const int packed = (block.local.empty() ? 0 : 0x80 | (depth - 1)) | (block.interlaced ? 0x40 : 0);
  bytes.Raw({0x2C}).Word(block.left).Word(block.top).Word(block.width).Word(block.height).Raw({packed});
  if (!block.local.empty())
    for (int i = 0; i < (1 << depth); ++i) {
      // Entries past the given colours pad the table to a power of two with black.
      const TColor color = i < int(block.local.size()) ? block.local[std::size_t(i)] : 0;
      bytes.Raw({GetRValue(color), GetGValue(color), GetBValue(color)});
    }
  const int codeSize = 2, clear = 4, width = 3;
  std::vector<std::pair<int, int>> codes = block.codes;
  if (codes.empty()) {
    for (int pixel : block.pixels)
      codes.insert(codes.end(), {{clear, width}, {pixel, width}});
    // Without an end code, a clear takes its place.
    codes.push_back({block.endCode ? clear + 1 : clear, width});
    // Clears fill the last byte: its padding bits must not read as a pixel.
    for (int bits = 3 * int(codes.size()); !block.endCode && (8 - bits % 8) % 8 >= width; bits += width)
      codes.push_back({clear, width});
  }
  // Writes the code size byte, then the packed codes as sub-blocks of at most 255 bytes, passing
  // on the terminator flag.
  bytes.Raw({codeSize}).Raw(test::SubBlocks(test::PackCodes(codes), 255, block.terminator));
  return bytes.Bytes();
}

// A graphic control extension: disposal in bits 2-4, bit 0 set when a transparent index is given,
// then the delay in hundredths as little-endian bytes, then the index, or 0 when there is none.
Bytes Control(int delay, int disposal, int transparentIndex = -1) {
  return {0x21, 0xF9, 4, std::uint8_t(disposal << 2 | (transparentIndex >= 0 ? 1 : 0)), std::uint8_t(delay),
          std::uint8_t(delay >> 8), std::uint8_t(std::max(transparentIndex, 0)), 0};
}

constexpr TColor kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0);

// '.' where nothing is painted; the greys of a 4-entry grey global table
// K a b W; R and G.
char Symbol(const std::uint8_t* bgra) {
  // Alpha 0 marks pixels that nothing painted.
  if (bgra[3] == 0)
    return '.';
  // Pixels are stored blue, green, red, alpha, so the colour is rebuilt from bytes 2, 1 and 0.
  switch (RGB(bgra[2], bgra[1], bgra[0])) {
  case RGB(0, 0, 0): return 'K';
  case RGB(85, 85, 85): return 'a';
  case RGB(170, 170, 170): return 'b';
  case RGB(255, 255, 255): return 'W';
  case kRed: return 'R';
  case kGreen: return 'G';
  default: return '?';
  }
}

struct Played {
  std::vector<std::string> pictures; // rows separated by '/'
  std::vector<int> delays;           // milliseconds
};

// Renders each composed frame as text, row by row, and records its delay; nullopt is passed as the
// background.
Played Play(TGIFImage& image) {
  Played played;
  for (const TComposedFrame& frame : ComposeAnimationFrames(image, std::nullopt)) {
    std::string text;
    for (int y = 0; y < frame.Picture.Height(); ++y) {
      if (y > 0)
        text += '/';
      for (int x = 0; x < frame.Picture.Width(); ++x)
        text += Symbol(frame.Picture.ScanLine(y) + 4 * x);
    }
    played.pictures.push_back(text);
    played.delays.push_back(frame.DelayMilliseconds);
  }
  return played;
}

struct Case {
  const char* name;
  Bytes bytes;
  std::vector<std::string> pictures;
  std::vector<int> delays;
  std::string report = {}; // a diagnostic that must be among the reports
  // Extra checks on the loaded image and on the saved bytes.
  std::function<void(const TGIFImage& loaded, const Bytes& saved)> also = {};
};

// Opens as a browser shows it, saves, and the saved file plays the same.
void ExpectPlayedAsBrowsersPlay(const Case& c) {
  SCOPED_TRACE(c.name);
  test::DiagnosticLog log;
  std::unique_ptr<TGIFImage> image;
  // Loading must succeed even for damaged files, with the problems reported to the log.
  ASSERT_NO_THROW(image = test::Load(c.bytes, &log));
  const Played played = Play(*image);
  EXPECT_EQ(played.pictures, c.pictures);
  EXPECT_EQ(played.delays, c.delays);
  if (!c.report.empty()) {
    EXPECT_NE(std::find(log.messages.begin(), log.messages.end(), c.report), log.messages.end())
        << "missing report: " << c.report;
  }
  Bytes saved;
  ASSERT_NO_THROW(saved = test::Save(*image));
  // The saved file is loaded again and must play exactly like the original.
  const auto reread = test::Load(saved);
  const Played replayed = Play(*reread);
  EXPECT_EQ(replayed.pictures, played.pictures) << "after saving";
  EXPECT_EQ(replayed.delays, played.delays) << "after saving";
  if (c.also)
    c.also(*image, saved);
}

// Wraps the parts in a header of the given screen size and number of global colours; with trailer
// false the file is left cut off.
Bytes Gif(std::initializer_list<Bytes> parts, int width, int height, int colors = 4, bool trailer = true) {
  GifBytes bytes;
  bytes.Header(width, height, colors);
  for (const Bytes& part : parts)
    bytes.Raw(part);
  if (trailer)
    bytes.Trailer();
  return bytes.Bytes();
}

bool Contains(const Bytes& bytes, const Bytes& part) {
  return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

TEST(BrowserFidelity, UnknownExtensionsAreSkippedAndNotSaved) {
  // An image, then an unknown extension whose sub-block claims 5 bytes but has 2, and no trailer.
  const Bytes cutInsideUnknown = [] {
    GifBytes bytes;
    bytes.Header(2, 1, 4).Raw(ImageBlock({.width = 2, .height = 1, .pixels = {1, 2}})).Raw({0x21, 0x02, 5, 1, 2});
    return bytes.Bytes();
  }();
  const Case cases[] = {
      {"unknown label before an image",
       Gif({{0x21, 0x02, 3, 'a', 'b', 'c', 0}, ImageBlock({.width = 2, .height = 1, .pixels = {1, 2}})}, 2, 1),
       {"ab"},
       {100},
       "Unknown extension type 0x02 skipped",
       [](const TGIFImage&, const Bytes& saved) { EXPECT_FALSE(Contains(saved, {0x21, 0x02})); }},
      {"several sub-blocks, between a control block and the image",
       Gif({Control(5, 0), {0x21, 0x99, 2, 7, 7, 1, 7, 0}, ImageBlock({.width = 2, .height = 1, .pixels = {1, 2}})},
           2, 1),
       {"ab"},
       {50},
       "Unknown extension type 0x99 skipped"},
      {"the file ends inside the unknown block", cutInsideUnknown, {"ab"}, {100},
       "Premature end of data: the frames before it are kept"},
      {"the file ends after an introducer", Gif({ImageBlock({.width = 2, .height = 1, .pixels = {1, 2}}), {0x21}}, 2, 1, 4, false),
       {"ab"}, {100}, "Premature end of data: the frames before it are kept"},
  };
  for (const Case& c : cases)
    ExpectPlayedAsBrowsersPlay(c);
}

TEST(BrowserFidelity, PixelsBeyondTheColourTableAreBlack) {
  const Case cases[] = {
      {"beyond a local table", Gif({ImageBlock({.width = 2, .height = 1, .pixels = {3, 1}, .local = {kRed, kGreen}})}, 2, 1, 0),
       {"KG"}, {100}},
      {"beyond the global table", Gif({ImageBlock({.width = 3, .height = 1, .pixels = {1, 3, 2}})}, 3, 1, 2),
       {"WKK"}, {100}},
      {"no colour table at all", Gif({ImageBlock({.width = 2, .height = 1, .pixels = {1, 0}})}, 2, 1, 0), {"KK"}, {100}},
      {"no colour table, the transparent index stays transparent",
       Gif({Control(0, 0, 1), ImageBlock({.width = 2, .height = 1, .pixels = {1, 0}})}, 2, 1, 0), {".K"}, {100}},
      {"a later frame without tables does not borrow the first frame's",
       Gif({ImageBlock({.width = 2, .height = 1, .pixels = {0, 1}, .local = {kRed, kGreen}}),
            ImageBlock({.width = 2, .height = 1, .pixels = {1, 0}})},
           2, 1, 0),
       {"RG", "KK"}, {100, 100}},
  };
  for (const Case& c : cases)
    ExpectPlayedAsBrowsersPlay(c);
}

TEST(BrowserFidelity, TheFirstFrameEnlargesTheCanvas) {
  // The first frame, 2x2 at left 1, exceeds the 2x1 screen, so the canvas grows to 3x2; the second
  // frame at (2,1) is clipped to one column.
  const Case enlarged = {
      "first frame beyond the screen, the second clipped",
      Gif({ImageBlock({.left = 1, .width = 2, .height = 2, .pixels = {1, 2, 3, 1}}),
           ImageBlock({.left = 2, .top = 1, .width = 2, .height = 2, .pixels = {2, 2, 2, 2}})},
          2, 1),
      {".ab/.Wa", ".ab/.Wb"},
      {100, 100},
      {},
      [](const TGIFImage& loaded, const Bytes& saved) {
        EXPECT_EQ(loaded.Header().ScreenWidth(), 2) << "the stored screen stays until saved";
        EXPECT_EQ(loaded.Header().ScreenHeight(), 1);
        EXPECT_EQ(Bytes(saved.begin() + 6, saved.begin() + 10), (Bytes{3, 0, 2, 0})) << "saved as shown";
      }};
  ExpectPlayedAsBrowsersPlay(enlarged);
}

TEST(BrowserFidelity, TheLastControlBlockGovernsTheFrame) {
  const Case cases[] = {
      {"the last has no transparency and clears to the background",
       Gif({Control(50, 0, 1), Control(20, 2), ImageBlock({.width = 2, .height = 1, .pixels = {1, 2}}),
            Control(30, 0), ImageBlock({.width = 1, .height = 1, .pixels = {3}})},
           2, 1),
       {"ab", "W."}, {200, 300}},
      {"the last one makes index 1 transparent and keeps the picture",
       Gif({Control(20, 2), Control(50, 1, 1), ImageBlock({.width = 2, .height = 1, .pixels = {1, 2}}),
            ImageBlock({.width = 1, .height = 1, .pixels = {3}})},
           2, 1),
       {".b", "Wb"}, {500, 100}},
  };
  for (const Case& c : cases)
    ExpectPlayedAsBrowsersPlay(c);
}

TEST(BrowserFidelity, UndecodedPixelsShowWhatIsBelow) {
  // A full white 2x2 frame under the damaged ones, so any pixel left undecoded shows white.
  const Bytes full = ImageBlock({.width = 2, .height = 2, .pixels = {3, 3, 3, 3}});
  const std::string incomplete = "Image data incomplete: the rest of the frame is transparent";
  const Case cases[] = {
      {"the file ends inside the data",
       Gif({full, ImageBlock({.width = 2, .height = 2, .pixels = {1, 2}, .endCode = false, .terminator = false})}, 2, 2,
           4, false),
       {"WW/WW", "ab/WW"}, {100, 100}, incomplete},
      {"an early end code; the frames after it play on",
       Gif({full, ImageBlock({.width = 2, .height = 2, .pixels = {1, 2}}),
            ImageBlock({.top = 1, .width = 1, .height = 1, .pixels = {2}})},
           2, 2),
       {"WW/WW", "ab/WW", "ab/bW"}, {100, 100, 100}, incomplete},
      {"interlaced rows the data did not reach",
       Gif({ImageBlock({.width = 1, .height = 4, .pixels = {3, 3, 3, 3}}),
            ImageBlock({.width = 1, .height = 4, .pixels = {1, 2}, .interlaced = true, .endCode = false,
                        .terminator = false})},
           1, 4, 4, false),
       {"W/W/W/W", "a/W/b/W"}, {100, 100}},
      {"a frame of zero size takes the screen; what its data does not reach shows through",
       Gif({ImageBlock({.width = 2, .height = 1, .pixels = {3, 1}}), ImageBlock({.pixels = {3}})}, 2, 1),
       {"Wa", "Wa"}, {100, 100}, "Image exceeds Logical Screen size"},
      {"a prefix cycle keeps the pixels before it and ends the file",
       Gif({full, ImageBlock({.width = 2, .height = 2, .codes = {{4, 3}, {6, 3}, {1, 3}, {6, 3}, {5, 3}}}),
            ImageBlock({.width = 2, .height = 2, .pixels = {0, 0, 0, 0}})},
           2, 2),
       {"WW/WW", "Ka/WW"}, {100, 100}, "Circular decoder table entry"},
  };
  for (const Case& c : cases)
    ExpectPlayedAsBrowsersPlay(c);
}

TEST(BrowserFidelity, FramesWithoutVisiblePixelsStillPlay) {
  const Case cases[] = {
      {"every pixel transparent: shown for its delay",
       Gif({Control(10, 0), ImageBlock({.width = 2, .height = 1, .pixels = {1, 2}}), Control(70, 0, 0),
            ImageBlock({.width = 2, .height = 1, .pixels = {0, 0}}), Control(20, 0),
            ImageBlock({.width = 1, .height = 1, .pixels = {3}})},
           2, 1),
       {"ab", "ab", "Wb"}, {100, 700, 200}},
      {"blocks without a picture in the middle are passed over",
       Gif({ImageBlock({.width = 2, .height = 1, .pixels = {1, 2}}), Control(5, 0), {0x00},
            ImageBlock({.width = 1, .height = 1, .pixels = {3}})},
           2, 1),
       {"ab", "Wb"}, {100, 100}},
  };
  for (const Case& c : cases)
    ExpectPlayedAsBrowsersPlay(c);
}

} // namespace
} // namespace avuz
