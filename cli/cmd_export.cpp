/*
 * Implements the export subcommand. It reads its own options, since several take a value, checks
 * that each option belongs to the chosen format, builds FrameExportOptions, loads the animation
 * and hands the chosen frames to ExportFrames. Each written path goes to stdout and each failure
 * to stderr; a frame list that reaches past the animation is reported after the failures. Every
 * usage error is raised before the input is read.
 */
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cli_options.h"
#include "commands.h"
#include "gif/gif_image.h"
#include "imaging/export_settings.h"
#include "optimize/frame_export.h"

namespace avuz::cli {

namespace {

const char* const kExportHelp =
    "Usage: avuzidar-cli export IN.gif OUTNAME --format gif|jpg|bmp|png [--frames LIST]\n"
    "         [--quality N] [--grayscale] [--progressive]   (jpg)\n"
    "         [--monochrome]                                 (bmp)\n"
    "         [--palette NAME] [--colors N] [--no-optimize]  (gif)\n"
    "Writes frames as the preview shows them, one file each, named as the editor\n"
    "names them: \"GA1\" and the frame's index go before the last four characters\n"
    "of OUTNAME (out.jpg, frame 12: outGA112.jpg); a GIF name first ends in .gif.\n"
    "Where the page shows through, gif, jpg and bmp show white and png is\n"
    "transparent.\n"
    "  --frames LIST   zero-based frames, e.g. 0,2,5-7 (default: every frame)\n"
    "  --quality N     JPEG quality 1 to 100 (default 75)\n"
    "  --grayscale     a greyscale JPEG\n"
    "  --progressive   a progressive JPEG\n"
    "  --monochrome    a 1-bit black and white BMP\n"
    "  --palette NAME  netscape (216 colours, the default), gray, monochrome,\n"
    "                  windows (an optimised palette of --colors colours) or\n"
    "                  winsys20 (the 20 Windows system colours)\n"
    "  --colors N      256, 128, 64, 32, 16 or 8 for --palette windows (default 256)\n"
    "  --no-optimize   keep the frame's colour table as the palette made it, instead\n"
    "                  of one global table of the colours in use\n";

// Only plain digit strings of one to nine characters pass, so std::stoi cannot overflow: the
// largest, 999999999, fits an int. A sign, a space or an empty text is a usage error.
int ParseNumber(const std::string& text, const std::string& what) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError(what + " wants a number, not '" + text + "'");
  return std::stoi(text);
}

// The frames of the list; a range is taken only as far as the animation
// goes (a range to 999999999 would otherwise hold a billion numbers), and
// what lies beyond it is named in beyond.
std::vector<int> ParseFrames(const std::string& list, int frameCount, std::vector<std::string>& beyond) {
  std::vector<int> frames;
  std::size_t start = 0;
  // The loop runs once more after the last comma, and comma is clamped to the end, so the last
  // part is taken too. An empty part, as in "1,,2" or after a trailing comma, fails in
  // ParseNumber.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string part = list.substr(start, comma - start);
    const std::size_t dash = part.find('-');
    if (dash == std::string::npos) {
      frames.push_back(ParseNumber(part, "--frames"));
    } else {
      const int first = ParseNumber(part.substr(0, dash), "--frames");
      const int last = ParseNumber(part.substr(dash + 1), "--frames");
      if (last < first)
        throw UsageError("--frames range '" + part + "' runs backwards");
      // With list "0,2,5-7" and 6 frames this yields 0, 2 and 5 and names "6-7" in beyond. A range
      // wholly past the end, such as 8-9, adds no frame and names "8-9". Single numbers are not
      // compared with frameCount here.
      for (int frame = first; frame <= std::min(last, frameCount - 1); ++frame)
        frames.push_back(frame);
      if (last >= frameCount)
        beyond.push_back(std::to_string(std::max(first, frameCount)) + "-" + std::to_string(last));
    }
    start = comma + 1;
  }
  return frames;
}

} // namespace

int RunExport(const Args& args) {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  std::map<std::string, bool> switches;
  const std::vector<std::string> valued = {"--format", "--frames", "--quality", "--palette", "--colors"};
  const std::vector<std::string> flags = {"--grayscale", "--progressive", "--monochrome", "--no-optimize"};
  // A valued option takes the next word as its value, even one starting with "--", and given twice
  // the later value wins. Only "--" marks an option, so "-x" is positional.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      std::fputs(kExportHelp, stdout);
      return 0;
    }
    if (std::find(valued.begin(), valued.end(), arg) != valued.end()) {
      if (i + 1 == args.size())
        throw UsageError(arg + " wants a value");
      values[arg] = args[++i];
    } else if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
      switches[arg] = true;
    } else if (arg.rfind("--", 0) == 0) {
      throw UsageError("unknown option '" + arg + "'");
    } else {
      positional.push_back(arg);
    }
  }
  // --format is the only required option; without it, or without exactly two positional words, the
  // help goes to stderr with exit code 2.
  if (positional.size() != 2 || !values.count("--format")) {
    std::fputs(kExportHelp, stderr);
    return 2;
  }

  FrameExportOptions options;
  const std::string format = values["--format"];
  static const std::map<std::string, ExportFormat> kFormats = {
      {"gif", ExportFormat::Gif}, {"jpg", ExportFormat::Jpeg}, {"bmp", ExportFormat::Bitmap}, {"png", ExportFormat::Png}};
  if (!kFormats.count(format))
    throw UsageError("--format is gif, jpg, bmp or png, not '" + format + "'");
  options.format = kFormats.at(format);
  // An option of another format would be silently ignored: refuse it.
  auto onlyFor = [&](const std::string& option, ExportFormat wanted, const char* name) {
    // An option counts as given whether it is valued or a switch, so one lambda serves both kinds.
    if ((values.count(option) || switches.count(option)) && options.format != wanted)
      throw UsageError(option + " applies to --format " + name + " only");
  };
  onlyFor("--quality", ExportFormat::Jpeg, "jpg");
  onlyFor("--grayscale", ExportFormat::Jpeg, "jpg");
  onlyFor("--progressive", ExportFormat::Jpeg, "jpg");
  onlyFor("--monochrome", ExportFormat::Bitmap, "bmp");
  onlyFor("--palette", ExportFormat::Gif, "gif");
  onlyFor("--colors", ExportFormat::Gif, "gif");
  onlyFor("--no-optimize", ExportFormat::Gif, "gif");

  options.jpeg.quality = 75;
  if (values.count("--quality")) {
    options.jpeg.quality = ParseNumber(values["--quality"], "--quality");
    if (options.jpeg.quality < 1 || options.jpeg.quality > 100)
      throw UsageError("--quality runs from 1 to 100");
  }
  // map::count is 0 or 1 here, so it converts directly to the switch's bool.
  options.jpeg.grayscale = switches.count("--grayscale");
  options.jpeg.progressive = switches.count("--progressive");
  options.bmpMonochrome = switches.count("--monochrome");
  options.gifOptimized = !switches.count("--no-optimize");
  static const std::map<std::string, GifPaletteChoice> kPalettes = {{"netscape", GifPaletteChoice::Netscape},
                                                                    {"gray", GifPaletteChoice::Grayscale},
                                                                    {"monochrome", GifPaletteChoice::Monochrome},
                                                                    {"windows", GifPaletteChoice::Windows},
                                                                    {"winsys20", GifPaletteChoice::WinSys20}};
  const std::string palette = values.count("--palette") ? values["--palette"] : "netscape";
  if (!kPalettes.count(palette))
    throw UsageError("--palette is netscape, gray, monochrome, windows or winsys20, not '" + palette + "'");
  // 256 holds unless --colors is given, and GifPaletteFor receives it for every palette choice.
  int colours = 256;
  if (values.count("--colors")) {
    colours = ParseNumber(values["--colors"], "--colors");
    // --colors is refused with any palette but windows, including the default netscape.
    if (palette != "windows")
      throw UsageError("--colors goes with --palette windows");
    // A power of two becomes zero when its lowest set bit is cleared: 64 & 63 is 0 and passes,
    // while 48 & 47 is 32 and is refused.
    if (colours < 8 || colours > 256 || (colours & (colours - 1)) != 0)
      throw UsageError("--colors is 256, 128, 64, 32, 16 or 8");
  }
  options.gifPalette = GifPaletteFor(kPalettes.at(palette), colours);

  TGIFImage image;
  image.LoadFromFile(positional[0]);
  std::vector<int> frames;
  std::vector<std::string> beyond;
  // Without --frames every frame from 0 up is exported; an animation without frames exports
  // nothing.
  if (values.count("--frames")) {
    frames = ParseFrames(values["--frames"], image.Frames().Count(), beyond);
  } else {
    for (int frame = 0; frame < image.Frames().Count(); ++frame)
      frames.push_back(frame);
  }
  const FrameExportResult result = ExportFrames(image, frames, positional[1], options);
  for (const std::string& path : result.written)
    std::printf("%s\n", path.c_str());
  for (const FrameExportFailure& failure : result.failures)
    std::fprintf(stderr, "avuzidar-cli export: frame %d: %s%s%s\n", failure.frame, failure.file.c_str(),
                 failure.file.empty() ? "" : ": ", failure.message.c_str());
  for (const std::string& range : beyond)
    std::fprintf(stderr, "avuzidar-cli export: frames %s: There is no such frame\n", range.c_str());
  // The exit code is 1 when any frame failed or the list named frames past the end, even though
  // the other files were written.
  return result.failures.empty() && beyond.empty() ? 0 : 1;
}

} // namespace avuz::cli
