/*
 * Entry point: it runs the subcommand in kSubcommands whose name exactly matches argv[1], passing
 * it the remaining arguments. A UsageError gives exit 2 and any other std::exception gives 1, each
 * with a message naming the command on stderr. Normal returns pass through CheckedOutput, so a
 * failed write to stdout turns success into 1.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli_options.h"
#include "commands.h"

namespace {

// A subcommand's name, the line PrintUsage shows for it, and the function that runs it.
struct Subcommand {
  const char* name;
  const char* summary;
  int (*run)(const avuz::cli::Args&);
};

// The order here is both the order of the usage listing and the order of the search.
constexpr Subcommand kSubcommands[] = {
    {"info", "describe a GIF file: screen, frames, extensions", avuz::cli::RunInfo},
    {"resave", "read a GIF file and write it again", avuz::cli::RunResave},
    {"frames", "write the frames of an animation as PNG pictures", avuz::cli::RunFrames},
    {"reduce", "reduce the colours of a BMP picture to a palette", avuz::cli::RunReduce},
    {"optimize", "make an animation smaller without changing how it plays", avuz::cli::RunOptimize},
    {"export", "write frames as GIF, JPEG, BMP or PNG files", avuz::cli::RunExport},
    {"swf", "write an animation as a Flash movie and print its HTML", avuz::cli::RunSwf},
    {"make", "build an animation from pictures", avuz::cli::RunMake},
    {"avi", "turn the video of an AVI file into an animation", avuz::cli::RunAvi},
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "Usage: avuzidar-cli COMMAND [ARGS...]\n\nCommands:\n");
  for (const Subcommand& command : kSubcommands)
    std::fprintf(out, "  %-10s %s\n", command.name, command.summary);
  std::fprintf(out, "\nRun 'avuzidar-cli COMMAND --help' for the options of a command.\n");
}

// What a command printed must have reached its reader: output to a full
// disk or a closed pipe is a failure, not a success with a cut report.
int CheckedOutput(const char* command, int exitCode) {
  // Flushing now makes a buffered write error show up before the process exits.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout))
    return exitCode;
  // The empty name used for the top-level help drops the space after the program name.
  std::fprintf(stderr, "avuzidar-cli%s%s: cannot write the output: %s\n", *command ? " " : "", command,
               std::strerror(errno));
  // A failing exit code from the command is kept; only success becomes 1.
  return exitCode == 0 ? 1 : exitCode;
}

} // namespace

int main(int argc, char** argv) {
  // With no command at all, the usage goes to stderr and the exit code is 2.
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return CheckedOutput("", 0);
  }
  for (const Subcommand& command : kSubcommands) {
    if (name == command.name) {
      try {
        const int exitCode = command.run(avuz::cli::Args(argv + 2, argv + argc));
        return CheckedOutput(command.name, exitCode);
      } catch (const avuz::cli::UsageError& error) {
        std::fprintf(stderr, "avuzidar-cli %s: %s\n", command.name, error.what());
        return 2;
      } catch (const std::exception& error) {
        std::fprintf(stderr, "avuzidar-cli %s: %s\n", command.name, error.what());
        return 1;
      }
    }
  }
  std::fprintf(stderr, "avuzidar-cli: unknown command '%s'\n", name.c_str());
  PrintUsage(stderr);
  return 2;
}
