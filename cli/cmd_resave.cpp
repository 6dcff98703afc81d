#include <cstdio>
#include <string>

#include "cli_options.h"
#include "commands.h"
#include "gif/gif_image.h"

namespace avuz::cli {

namespace {

const char* const kResaveHelp =
    "Usage: avuzidar-cli resave IN OUT [--verbose]\n"
    "Reads a GIF file and writes it again. OUT appears (or is replaced) only when\n"
    "the whole file was written.\n"
    "  --verbose  also print the conditions the reader tolerated\n";

} // namespace

int RunResave(const Args& args) {
  const ParsedArgs parsed = ParseArgs(args, {"--verbose"});
  if (parsed.Has("--help")) {
    std::fputs(kResaveHelp, stdout);
    return 0;
  }
  if (parsed.positional.size() != 2) {
    std::fputs(kResaveHelp, stderr);
    return 2;
  }
  TGIFImage image;
  if (parsed.Has("--verbose"))
    image.OnDiagnostic = [](const void*, int, const std::string& message) {
      std::fprintf(stderr, "warning: %s\n", message.c_str());
    };
  image.LoadFromFile(parsed.positional[0]);
  image.SaveToFile(parsed.positional[1]);
  return 0;
}

} // namespace avuz::cli
