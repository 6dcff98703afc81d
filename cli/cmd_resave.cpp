/*
 * Implements the resave subcommand: it loads IN into a TGIFImage and saves it to OUT, a round trip
 * through the reader and the writer. With --verbose the warning printer is installed before
 * loading, because it must be in place to receive the reader's messages.
 */
#include "cli_options.h"
#include "commands.h"
#include "reader_warnings.h"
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
  if (const std::optional<int> exit = HelpOrUsage(parsed, kResaveHelp, 2))
    return *exit;
  TGIFImage image;
  if (parsed.Has("--verbose"))
    PrintReaderWarnings(image);
  image.LoadFromFile(parsed.positional[0]);
  image.SaveToFile(parsed.positional[1]);
  return 0;
}

} // namespace avuz::cli
