#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli_options.h"
#include "commands.h"
#include "gif/animation_frames.h"
#include "gif/gif_image.h"
#include "imaging/png_writer.h"

namespace avuz::cli {

namespace {

const char* const kFramesHelp =
    "Usage: avuzidar-cli frames IN.gif OUTDIR [--background RRGGBB]\n"
    "Plays the animation once as the editor's preview shows it and writes one\n"
    "screen-sized PNG per frame shown (frame-0000.png, frame-0001.png, ...), and\n"
    "a line per frame with the milliseconds it is shown.\n"
    "  --background RRGGBB  composite over this colour; without it the pictures\n"
    "                       are transparent where a browser shows the page\n";

TColor ParseColor(const std::string& text) {
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw UsageError("--background wants a colour RRGGBB, not '" + text + "'");
  const unsigned long value = std::stoul(text, nullptr, 16);
  return RGB(std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value));
}

} // namespace

int RunFrames(const Args& args) {
  std::optional<TColor> background;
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
    } else if (args[i].rfind("--", 0) == 0) {
      throw UsageError("unknown option '" + args[i] + "'");
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) {
    std::fputs(kFramesHelp, stderr);
    return 2;
  }
  TGIFImage image;
  image.LoadFromFile(positional[0]);
  const std::filesystem::path folder(positional[1]);
  std::filesystem::create_directories(folder);
  const std::vector<TComposedFrame> frames = ComposeAnimationFrames(image, background);
  char name[32];
  for (std::size_t i = 0; i < frames.size(); ++i) {
    std::snprintf(name, sizeof name, "frame-%04zu.png", i);
    WritePngFile((folder / name).string(), frames[i].Picture, !background);
    std::printf("%s %d\n", name, frames[i].DelayMilliseconds);
  }
  return 0;
}

} // namespace avuz::cli
