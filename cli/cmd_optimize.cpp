/*
 * Implements the optimize subcommand: it reads IN whole, makes the animation smaller, writes OUT
 * atomically, and prints the byte counts and the saving. With --all (or no flag) and no --global,
 * it hands the raw bytes to OptimizeFileForSize, which may give back the input unchanged.
 * Otherwise it decodes a TGIFImage, runs either the size search or the chosen option bits, merges
 * colour tables when asked, and encodes the image again. ReportSizeChoices turns the result of the
 * size search into messages.
 */
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli_options.h"
#include "optimize/animation_optimizer.h"
#include "optimize/color_map_optimizer.h"
#include "optimize/optimize_for_size.h"
#include "commands.h"
#include "common/stream.h"
#include "gif/gif_image.h"

namespace avuz::cli {

namespace {

const char* const kOptimizeHelp =
    "Usage: avuzidar-cli optimize IN OUT [--trim] [--merge] [--cleanup] [--colormaps]\n"
    "                             [--global] [--all]\n"
    "Makes an animation smaller without changing how it plays, and prints the\n"
    "sizes before and after. Without an option it does --all.\n"
    "  --trim       trim transparent borders off frames; drop frames that show nothing\n"
    "  --merge      make pixels that repeat the picture before them transparent\n"
    "  --cleanup    drop transparency and disposal without effect, comments, plain\n"
    "               text, unknown application blocks, looping blocks that change\n"
    "               nothing, empty control blocks and empty frames\n"
    "  --colormaps  sort every colour table by use, dropping unused colours\n"
    "  --global     merge all colour tables into one global table; colours beyond\n"
    "               what fits show the kept colour nearest in brightness\n"
    "  --all        the smallest file of: the animation as it is, and --trim\n"
    "               --cleanup --colormaps with tables cut to their colours,\n"
    "               frames cut to where they change the screen and their pixels\n"
    "               chosen to pack tighter, with and without the merge into one\n"
    "               table (where that keeps every colour); never larger than IN\n";

void ReportSizeChoices(const TSizeOptimizeResult& result) {
  // An Options value of 0 means the search kept none of its passes.
  if (result.Options == 0)
    std::printf("frames kept as they were: no option made the file smaller\n");
  // A merge is reported first, and the count of colours that would not fit is printed only when no
  // merge happened.
  if (result.Merged)
    std::printf("colour tables merged into one\n");
  else if (result.ColorsNotFitting > 0)
    std::printf("colour tables kept: one table would change %d colours\n", result.ColorsNotFitting);
}

} // namespace

int RunOptimize(const Args& args) {
  const ParsedArgs parsed = ParseArgs(args, {"--trim", "--merge", "--cleanup", "--colormaps", "--global", "--all"});
  if (const std::optional<int> exit = HelpOrUsage(parsed, kOptimizeHelp, 2))
    return *exit;
  // Flags are all-or-nothing here: any flag makes flags non-empty, so --global alone leaves all
  // false and OptimizeAnimation gets no option bits.
  const bool all = parsed.Has("--all") || parsed.flags.empty();
  // --global has no bit; it runs as a separate step after the other passes.
  TOptimizeOptions options = 0;
  if (parsed.Has("--trim"))
    options |= osTrimFrames;
  if (parsed.Has("--merge"))
    options |= osMergePixels;
  if (parsed.Has("--cleanup"))
    options |= osCleanup;
  if (parsed.Has("--colormaps"))
    options |= osColorMaps;

  const std::vector<std::uint8_t> input = ReadWholeFile(parsed.positional[0]);
  std::vector<std::uint8_t> output;
  // The byte-level path is taken only when no table merge is asked for; with --global the image
  // must be decoded so that RunColorMapOptimizer can work on the optimized result.
  if (all && !parsed.Has("--global")) {
    TOptimizedFile file = OptimizeFileForSize(input);
    ReportSizeChoices(file.Result);
    // InputKept means OUT receives IN's bytes unchanged.
    if (file.InputKept)
      std::printf("file kept as it was: the optimized one was not smaller\n");
    output = std::move(file.Bytes);
  } else {
    TGIFImage image;
    ByteViewStream source(input);
    image.LoadFromStream(source);
    if (all)
      ReportSizeChoices(OptimizeForSize(image));
    else
      OptimizeAnimation(image, options);
    if (parsed.Has("--global")) {
      // A positive count means some colours now show as another colour; the warning goes to stderr
      // so the size report on stdout stays as it is.
      if (const int mapped = RunColorMapOptimizer(image); mapped > 0)
        std::fprintf(stderr, "warning: %d colours did not fit into one table and show other colours\n", mapped);
    }
    MemoryStream encoded;
    image.SaveToStream(encoded);
    output = encoded.TakeBytes();
  }
  WriteFileAtomically(parsed.positional[1], output);

  // This is the percentage of the input size saved, negative if the output grew. For example, 1000
  // bytes in and 800 out gives 20.0. An empty input gives 0 and avoids dividing by zero.
  const double saving = input.empty() ? 0.0 : 100.0 * (double(input.size()) - double(output.size())) / double(input.size());
  std::printf("before: %zu bytes\nafter:  %zu bytes\nsaving: %.1f%%\n", input.size(), output.size(), saving);
  return 0;
}

} // namespace avuz::cli
