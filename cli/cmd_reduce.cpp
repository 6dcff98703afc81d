/*
 * Implements the reduce subcommand: it parses its own arguments, maps the method and dither names
 * to their enum values, reads a BMP, reduces its colours and writes the result atomically as a
 * BMP. Parse only collects strings and the bit count. RunReduce checks the names through Lookup,
 * which throws UsageError for an unknown word, so a bad name is reported before any file is read.
 */
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>

#include "cli_options.h"
#include "color/reduce_colors.h"
#include "commands.h"
#include "common/stream.h"
#include "raster/bmp_reader.h"
#include "raster/bmp_writer.h"

namespace avuz::cli {

namespace {

const char* const kReduceHelp =
    "Usage: avuzidar-cli reduce IN OUT --method NAME --dither NAME [--bits N]\n"
    "Reduces the colours of a BMP picture and writes an 8-bit BMP (24-bit with\n"
    "--method none). OUT appears (or is replaced) only when the whole file was\n"
    "written.\n"
    "  --method NAME  the palette: none, windows20, halftone, gray4, mono,\n"
    "                 gray256, web216, optimized, optimized-windows\n"
    "  --dither NAME  the mapping: nearest, floyd-steinberg, stucki, sierra,\n"
    "                 jajuni, steve-arche, burkes\n"
    "  --bits N       colours of the optimized palette as 2^N, N from 3 to 8\n"
    "                 (default 8)\n";

// Pairs a command-line word with an enum value stored as int, so the method and dither tables
// share one type.
struct Named {
  const char* name;
  int value;
};

constexpr Named kMethods[] = {{"none", pmNone},
                              {"windows20", pmWindows20},
                              {"halftone", pmWindowsHalftone},
                              {"gray4", pmWindowsGray4},
                              {"mono", pmMonochrome},
                              {"gray256", pmGrayScale256},
                              {"web216", pmNetscape216},
                              {"optimized", pmOptimized},
                              {"optimized-windows", pmOptimizedWindows}};

constexpr Named kDithers[] = {{"nearest", dsNearest},   {"floyd-steinberg", dsFloydSteinberg},
                              {"stucki", dsStucki},     {"sierra", dsSierra},
                              {"jajuni", dsJaJuNi},     {"steve-arche", dsSteveArche},
                              {"burkes", dsBurkes}};

// This is a linear search of a fixed table: the first exact, case-sensitive match wins.
template <std::size_t N>
int Lookup(const Named (&table)[N], const std::string& name, const char* what) {
  for (const Named& entry : table)
    if (name == entry.name)
      return entry.value;
  // main turns UsageError into exit code 2.
  throw UsageError(std::string("unknown ") + what + " '" + name + "'");
}

// Empty strings mean the argument or option was not given. bits defaults to 8, which is 256
// colours.
struct ReduceOptions {
  std::string input, output, method, dither;
  int bits = 8;
  bool help = false;
};

ReduceOptions Parse(const Args& args) {
  ReduceOptions options;
  int positional = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as this option's value by advancing i, so the loop does not see it
    // again; it throws when the option is the last argument.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size())
        throw UsageError("option '" + arg + "' needs a value");
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--method") {
      options.method = value();
    } else if (arg == "--dither") {
      options.dither = value();
    } else if (arg == "--bits") {
      // end must cover the whole text, so trailing characters are refused. For example, "5x" stops
      // at end 1 and fails even though 5 is in range.
      const std::string& text = value();
      std::size_t end = 0;
      try {
        options.bits = std::stoi(text, &end);
      } catch (const std::exception&) {
        end = 0;
      }
      if (end == 0 || end != text.size() || options.bits < 3 || options.bits > 8)
        throw UsageError("--bits must be a number from 3 to 8, not '" + text + "'");
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option '" + arg + "'");
    } else if (positional == 0) {
      options.input = arg;
      ++positional;
    } else if (positional == 1) {
      options.output = arg;
      ++positional;
    } else {
      throw UsageError("unexpected argument '" + arg + "'");
    }
  }
  return options;
}

} // namespace

int RunReduce(const Args& args) {
  const ReduceOptions options = Parse(args);
  // Help wins over every other check, even missing arguments, and goes to stdout with exit 0.
  if (options.help) {
    std::fputs(kReduceHelp, stdout);
    return 0;
  }
  // When any of the four values is missing, the help goes to stderr and the exit code is 2.
  if (options.input.empty() || options.output.empty() || options.method.empty() || options.dither.empty()) {
    std::fputs(kReduceHelp, stderr);
    return 2;
  }
  // The int from the table is cast back to the enum it was stored from.
  const auto method = TPaletteMethod(Lookup(kMethods, options.method, "method"));
  const auto dither = TDitherStyle(Lookup(kDithers, options.dither, "dither style"));

  Bitmap picture = ReadBmp(ReadWholeFile(options.input));
  const Bitmap reduced = ReduceBitmapColors(picture, method, dither, options.bits);
  WriteFileAtomically(options.output, WriteBmp(reduced));
  return 0;
}

} // namespace avuz::cli
