/*
 * Implements the avi subcommand. It checks the arguments and the size of the file to be read,
 * converts the video into a GIF image while a TerminalProgress draws a percentage on stderr, and
 * saves the result. ConvertAviToGif drives the progress through SetMaximum, Step and Report, and
 * only Report redraws the line.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "cli_options.h"
#include "commands.h"
#include "common/gif_exception.h"
#include "gif/gif_image.h"
#include "video/avi_to_gif.h"

namespace avuz::cli {

namespace {

const char* const kAviHelp =
    "Usage: avuzidar-cli avi IN.avi OUT.gif [--no-size-limit]\n"
    "Turns the first video stream of an AVI file into a looping animation: one\n"
    "frame per video frame, the video's frame rate as delays, colours reduced to\n"
    "the web palette with Floyd-Steinberg diffusion. IN with an extension other\n"
    "than .avi (or .AVI) is read with the extension .avi. OUT appears (or is\n"
    "replaced) only when the whole file was written.\n"
    "  --no-size-limit  also convert files of 500000 bytes or more\n";

// One line on stderr, rewritten in place; only for a terminal.
class TerminalProgress final : public TAviProgress {
public:
  explicit TerminalProgress(bool shown) : shown_(shown) {}
  ~TerminalProgress() override {
    // Erases the progress line with a carriage return and an erase-line escape, so the shell
    // prompt or an error message starts on a clean line.
    if (shown_ && printed_)
      std::fputs("\r\033[K", stderr);
  }
  void Report(const std::string& text) override {
    text_ = text;
    Print();
  }
  void SetMaximum(int maximum) override {
    maximum_ = maximum;
    position_ = 0;
  }
  void Step() override { ++position_; }
  bool Cancelled() override { return false; }

private:
  void Print() {
    if (!shown_)
      return;
    // This is the steps since the last SetMaximum as a share of the maximum: 3 of 4 gives 75. More
    // steps than the maximum are capped at 100, and no maximum shows 0.
    const int percent = maximum_ > 0 ? position_ * 100 / maximum_ : 0;
    std::fprintf(stderr, "\r\033[K%3d%% %s", std::min(percent, 100), text_.c_str());
    std::fflush(stderr);
    printed_ = true;
  }

  bool shown_;
  bool printed_ = false;
  std::string text_;
  int maximum_ = 0;
  int position_ = 0;
};

} // namespace

int RunAvi(const Args& args) {
  const ParsedArgs parsed = ParseArgs(args, {"--no-size-limit"});
  if (const std::optional<int> exit = HelpOrUsage(parsed, kAviHelp, 2))
    return *exit;
  const std::string& input = parsed.positional[0];
  // The limit applies to the file that is read, whatever name was given.
  std::error_code error;
  const auto size = std::filesystem::file_size(AviFileName(input), error);
  // A file whose size cannot be read passes this check and fails, if at all, in the conversion.
  if (!error && size >= std::uintmax_t(kAviImportSizeLimit) && !parsed.Has("--no-size-limit"))
    throw GIFException("AVI File Import is limited to files that are less than 500KB.");

  TGIFImage image;
  {
    TerminalProgress progress(isatty(STDERR_FILENO));
    ConvertAviToGif(image, input, progress);
  }
  if (image.IsEmpty())
    throw GIFException("Error importing " + input + " to GIF.");
  image.SaveToFile(parsed.positional[1]);
  return 0;
}

} // namespace avuz::cli
