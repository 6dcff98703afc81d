/*
 * Implements the swf subcommand. It takes exactly two positional names and refuses to overwrite an
 * OUT that does not start like a Flash movie. It then loads the GIF, normalises it against the
 * Flash background, exports the movie, and prints HTML lines that embed the movie by its file
 * name.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_options.h"
#include "commands.h"
#include "gif/animation_edits.h"
#include "gif/gif_image.h"
#include "swf/flash_export.h"
#include "swf/flash_html.h"

namespace avuz::cli {

namespace {

const char* const kSwfHelp =
    "Usage: avuzidar-cli swf IN.gif OUT.swf\n"
    "Writes the animation as a compressed Flash movie (SWF version 6), as the\n"
    "editor's Flash export does: one picture per frame as the preview shows it,\n"
    "fading in from half transparency over the frame's delay, at a frame rate\n"
    "from the shortest delay. Transparent parts show white. Prints the HTML that\n"
    "embeds the movie. An existing OUT that is not a Flash movie is never\n"
    "replaced.\n";

} // namespace

int RunSwf(const Args& args) {
  std::vector<std::string> positional;
  // --help ends the run with exit 0 wherever it appears, unless an unknown option before it has
  // already thrown.
  for (const std::string& arg : args) {
    if (arg == "--help") {
      std::fputs(kSwfHelp, stdout);
      return 0;
    }
    if (arg.rfind("--", 0) == 0)
      throw UsageError("unknown option '" + arg + "'");
    positional.push_back(arg);
  }
  // Any other count of names prints the help to stderr and exits with 2.
  if (positional.size() != 2) {
    std::fputs(kSwfHelp, stderr);
    return 2;
  }
  // Names the wrong way round would replace the animation with its movie.
  RefuseToReplaceUnless(positional[1], {"FWS", "CWS", "ZWS"},
                        "'" + positional[1] + "' is not a Flash movie and is not replaced");
  TGIFImage image;
  image.LoadFromFile(positional[0]);
  // The frames are normalised against the Flash background colour before the export reads them.
  NormaliseAnimation(image, false, kFlashBackground);
  ExportFlashMovie(image, positional[1]);
  // The HTML names only the file name, without its directory.
  const std::string name = std::filesystem::path(positional[1]).filename().string();
  // The last argument is true for every loop count other than 1.
  for (const std::string& line : FlashHtmlLines(image.Width(), image.Height(), name, GetLoopCount(image) != 1))
    std::printf("%s\n", line.c_str());
  return 0;
}

} // namespace avuz::cli
