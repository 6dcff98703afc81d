#pragma once

#include <stdexcept>
#include <string>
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

} // namespace avuz::cli
