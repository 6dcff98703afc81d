/*
 * Implements the make subcommand. Parse turns the arguments into MakeOptions, OptionPrompts
 * answers the import wizard's questions from those options and reports each picture that fails,
 * and RunMake imports the pictures, applies loop and delay, normalises and saves. The output is
 * checked before any picture is read, and the animation is saved even when some pictures failed,
 * with exit code 1.
 */
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
#include "commands.h"
#include "gif/animation_edits.h"
#include "gif/gif_image.h"
#include "import/import_pass.h"
#include "import/import_prompts.h"
#include "import/new_animation.h"

namespace avuz::cli {

namespace {

const char* const kMakeHelp =
    "Usage: avuzidar-cli make OUT.gif PICTURE... [OPTIONS]\n"
    "Builds an animation from pictures, one frame each in the order given, as\n"
    "the editor's new-animation wizard does (an animated GIF gives all its\n"
    "frames). Pictures: GIF, JPEG (.jpg, .jif), BMP, DCX, ICO, PBM, PGM, PPM,\n"
    "PCX, PICT (.pic), PNG, Utah RLE, TGA, TIFF (.tif), WMF, WPG. A picture\n"
    "that cannot be read is reported and left out; the exit code is then 1.\n"
    "OUT appears (or is replaced) only when the whole file was written; an\n"
    "existing OUT that is not a GIF file is never replaced.\n"
    "  --delay SECONDS  each frame's delay, 0 to 100 (default 1)\n"
    "  --loop N|forever plays N times, or forever (default; 0 is forever too)\n"
    "  --palette NAME   local: a palette per frame (default); global: one\n"
    "                   adapted palette for all frames; web: the 216-colour\n"
    "                   web cube\n"
    "  --colors N       colours of an adapted palette: 8, 16, 32, 64, 128 or\n"
    "                   256 (default)\n"
    "  --dither NAME    nearest (default) or floyd-steinberg\n"
    "  --size crop|grow a picture larger than the animation is cropped to it,\n"
    "                   or the animation grows to the picture (default)\n";

// The defaults follow the help text: one second's delay, looping forever, and pictures that grow
// the animation. loopCount counts only when loopForever is false.
struct MakeOptions {
  std::string output;
  std::vector<std::string> pictures;
  double delay = 1.0;
  bool loopForever = true;
  int loopCount = 1;
  PaletteSettings palette;
  bool trim = false;
  bool help = false;
};

// std::stoi's end position rejects trailing characters, as "12x" stops at 2 of 3. A number too
// large for int throws and is treated like text that is not a number.
int ParseNumber(const std::string& option, const std::string& text, int low, int high) {
  std::size_t end = 0;
  int value = 0;
  try {
    value = std::stoi(text, &end);
  } catch (const std::exception&) {
    end = 0;
  }
  if (end == 0 || end != text.size() || value < low || value > high)
    throw UsageError(option + " must be a number from " + std::to_string(low) + " to " + std::to_string(high) +
                     ", not '" + text + "'");
  return value;
}

MakeOptions Parse(const Args& args) {
  MakeOptions options;
  // Set before the loop, whatever palette options follow.
  options.palette.useDefaults = true;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next word as the value and moves i past it; a value missing at the end is a usage
    // error naming the option.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size())
        throw UsageError("option '" + arg + "' needs a value");
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      // --help only sets a flag, so the remaining words are still parsed, and an invalid one is
      // reported instead of the help.
      options.help = true;
    } else if (arg == "--delay") {
      const std::string& text = value();
      std::size_t end = 0;
      try {
        options.delay = std::stod(text, &end);
      } catch (const std::exception&) {
        end = 0;
      }
      // The negated range test also refuses "nan", which std::stod accepts and which fails every
      // comparison.
      if (end == 0 || end != text.size() || !(options.delay >= 0 && options.delay <= 100))
        throw UsageError("--delay must be a number of seconds from 0 to 100, not '" + text + "'");
    } else if (arg == "--loop") {
      const std::string& text = value();
      // A later --loop replaces an earlier one; any word but "forever" must be a count from 0 to
      // 65535.
      options.loopForever = text == "forever";
      if (!options.loopForever)
        options.loopCount = ParseNumber(arg, text, 0, 65535);
    } else if (arg == "--palette") {
      const std::string& text = value();
      if (text == "global")
        options.palette.paletteType = 0;
      else if (text == "web")
        options.palette.paletteType = 1;
      else if (text == "local")
        options.palette.paletteType = 2;
      else
        throw UsageError("unknown palette '" + text + "' (global, web or local)");
    } else if (arg == "--colors") {
      const std::string& text = value();
      // The range check comes first for its message; the count must then also be one of
      // kColorCounts.
      const int count = ParseNumber(arg, text, 8, 256);
      bool known = false;
      for (int allowed : kColorCounts)
        known |= allowed == count;
      if (!known)
        throw UsageError("--colors must be 8, 16, 32, 64, 128 or 256, not '" + text + "'");
      options.palette.maxColorCount = count;
    } else if (arg == "--dither") {
      const std::string& text = value();
      if (text == "nearest")
        options.palette.ditherMethod = 0;
      else if (text == "floyd-steinberg")
        options.palette.ditherMethod = 1;
      else
        throw UsageError("unknown dither '" + text + "' (nearest or floyd-steinberg)");
    } else if (arg == "--size") {
      const std::string& text = value();
      if (text != "crop" && text != "grow")
        throw UsageError("--size must be crop or grow, not '" + text + "'");
      options.trim = text == "crop";
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option '" + arg + "'");
    } else {
      positional.push_back(arg);
    }
  }
  // The first positional word is the output and the rest, in order, are the pictures; with a
  // single word there are no pictures and RunMake prints the help.
  if (!positional.empty()) {
    options.output = positional.front();
    options.pictures.assign(positional.begin() + 1, positional.end());
  }
  return options;
}

// The wizard's questions answered by the options; failures on stderr.
class OptionPrompts final : public ImportPrompts {
public:
  // options_ is a reference, so the MakeOptions must outlive the prompts; in RunMake both are
  // locals, and options is declared first.
  explicit OptionPrompts(const MakeOptions& options) : options_(options) {}

  // Counts the pictures reported through PictureFailed; RunMake reads it after the import.
  int failures = 0;

  PaletteSettings StoredPalette() override { return options_.palette; }
  std::optional<PaletteSettings> AskPalette() override { return options_.palette; }
  std::optional<bool> AskFrameSizeTrim() override { return options_.trim; }
  void PictureFailed(const std::string& path, PictureFailure failure, const std::string& reason) override {
    ++failures;
    switch (failure) {
    case PictureFailure::Missing: std::fprintf(stderr, "avuzidar-cli make: %s: no such file\n", path.c_str()); break;
    case PictureFailure::Unrecognised:
      std::fprintf(stderr, "avuzidar-cli make: %s: unrecognized file type\n", path.c_str());
      break;
    case PictureFailure::Unreadable:
      std::fprintf(stderr, "avuzidar-cli make: %s: %s\n", path.c_str(), reason.c_str());
      break;
    }
  }

private:
  const MakeOptions& options_;
};

} // namespace

int RunMake(const Args& args) {
  const MakeOptions options = Parse(args);
  if (options.help) {
    std::fputs(kMakeHelp, stdout);
    return 0;
  }
  // Help takes precedence over missing names; with no output or no picture the help goes to stderr
  // with exit code 2.
  if (options.output.empty() || options.pictures.empty()) {
    std::fputs(kMakeHelp, stderr);
    return 2;
  }
  // OUT comes first: put last, it would be the first picture.
  RefuseToReplaceUnless(options.output, {"GIF8"},
                        "'" + options.output + "' is not a GIF file and is not replaced (the animation's name comes first)");
  TGIFImage animation;
  OptionPrompts prompts(options);
  TImportPass(animation, prompts, false).Append(options.pictures);
  // With no frame imported nothing is written, so an existing output is left as it was.
  if (animation.Frames().Count() == 0) {
    std::fprintf(stderr, "avuzidar-cli make: no picture could be read; %s not written\n", options.output.c_str());
    return 1;
  }
  ApplyLoopAndDelay(animation, options.loopForever, options.loopCount, DelayHundredths(options.delay));
  NormaliseAnimation(animation, false, RGB(255, 255, 255));
  // The file is saved before the failure count is checked, so a partial animation is still
  // written.
  animation.SaveToFile(options.output);
  if (prompts.failures > 0) {
    std::fprintf(stderr, "avuzidar-cli make: %d of %zu pictures left out\n", prompts.failures,
                 options.pictures.size());
    return 1;
  }
  return 0;
}

} // namespace avuz::cli
