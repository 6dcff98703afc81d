#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"

namespace avuz::cli {

// A command line that does not fit the command: exit code 2.
struct UsageError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// Splits a subcommand's arguments into flags ("--name") and positional
// arguments, refusing flags the command does not know.
struct ParsedArgs {
  std::vector<std::string> flags;
  std::vector<std::string> positional;
  bool Has(const std::string& flag) const;
};

ParsedArgs ParseArgs(const Args& args, const std::vector<std::string>& knownFlags);

// The exit code where the command line asks for the help text (printed on
// stdout) or gives other than positional arguments (the help on stderr);
// none where the command goes on.
std::optional<int> HelpOrUsage(const ParsedArgs& parsed, const char* help, std::size_t positional);

// Throws UsageError(refusal) where output is a file with bytes that start
// with none of signatures: a command line with its names the wrong way round
// would replace an input. A missing or empty file may be written.
void RefuseToReplaceUnless(const std::string& output, std::initializer_list<std::string_view> signatures,
                           const std::string& refusal);

} // namespace avuz::cli
