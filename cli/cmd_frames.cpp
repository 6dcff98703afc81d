/*
 * Implements the frames subcommand. It parses the options by hand, loads the animation, and lets
 * ComposeAnimationFrames hand over one composited, screen-sized picture at a time; each is written
 * as a numbered PNG and listed with its delay on stdout. With --no-write the pictures are
 * composited and listed, but no folder or file is made.
 */
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli_options.h"
#include "commands.h"
#include "reader_warnings.h"
#include "gif/animation_frames.h"
#include "gif/gif_image.h"
#include "imaging/png_writer.h"

namespace avuz::cli {

namespace {

const char* const kFramesHelp =
    "Usage: avuzidar-cli frames IN.gif OUTDIR [--background RRGGBB] [--verbose]\n"
    "       avuzidar-cli frames IN.gif --no-write [--background RRGGBB]\n"
    "Plays the animation once as the editor's preview shows it and writes one\n"
    "screen-sized PNG per frame shown (frame-0000.png, frame-0001.png, ...), and\n"
    "a line per frame with the milliseconds it is shown.\n"
    "  --background RRGGBB  composite over this colour; without it the pictures\n"
    "                       are transparent where a browser shows the page\n"
    "  --verbose            also print the conditions the reader tolerated\n"
    "  --no-write           composite every frame but write no file (to time it)\n"
    "PNGs are written for speed: zlib level 1, the 'sub' filter on every row.\n";

TColor ParseColor(const std::string& text) {
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw UsageError("--background wants a colour RRGGBB, not '" + text + "'");
  const unsigned long value = std::stoul(text, nullptr, 16);
  // The six hex digits split into bytes from the top: "ff8000" becomes red 255, green 128, blue 0.
  return RGB(std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value));
}

} // namespace

int RunFrames(const Args& args) {
  std::optional<TColor> background;
  bool verbose = false;
  bool write = true;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help") {
      std::fputs(kFramesHelp, stdout);
      return 0;
    }
    if (args[i] == "--background") {
      if (i + 1 == args.size())
        throw UsageError("--background wants a colour RRGGBB");
      background = ParseColor(args[++i]);
    } else if (args[i] == "--verbose") {
      verbose = true;
    } else if (args[i] == "--no-write") {
      write = false;
    } else if (args[i].rfind("--", 0) == 0) {
      throw UsageError("unknown option '" + args[i] + "'");
    } else {
      positional.push_back(args[i]);
    }
  }
  // The output folder is needed only when writing, so the positional count is two or one.
  if (positional.size() != (write ? 2u : 1u)) {
    std::fputs(kFramesHelp, stderr);
    return 2;
  }
  TGIFImage image;
  // PrintReaderWarnings gets the image before LoadFromFile, because the conditions it reports
  // arise while the file is read.
  if (verbose)
    PrintReaderWarnings(image);
  image.LoadFromFile(positional[0]);
  const std::filesystem::path folder(write ? positional[1] : std::string());
  if (write)
    std::filesystem::create_directories(folder);
  // One picture at a time: a long animation needs no memory per frame.
  int count = 0;
  // Files are numbered by count in the order pictures arrive, not by the frame index the callback
  // ignores, and the 32-byte name holds counts past 9999. Without a background the PNG keeps its
  // transparency.
  ComposeAnimationFrames(image, background, [&](int, const Bitmap& picture, int delay) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", count++);
    if (write)
      WritePngFile((folder / name).string(), picture, !background, PngEffort::Fast);
    std::printf("%s %d\n", name, delay);
    return true;
  });
  return 0;
}

} // namespace avuz::cli
