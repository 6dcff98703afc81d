/*
 * Splits a subcommand's arguments into flags and positional words, turns --help or a wrong
 * positional count into an exit code, and refuses to let an output path replace a file whose first
 * bytes match no expected signature. Commands call ParseArgs first, then HelpOrUsage, and stop
 * with the code it returns.
 */
#include "cli_options.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace avuz::cli {

bool ParsedArgs::Has(const std::string& flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

ParsedArgs ParseArgs(const Args& args, const std::vector<std::string>& knownFlags) {
  ParsedArgs parsed;
  for (const std::string& arg : args) {
    // Only words longer than two characters that start with "--" are flags, so "--" alone and "-x"
    // stay positional; every command accepts --help.
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      if (arg != "--help" && std::find(knownFlags.begin(), knownFlags.end(), arg) == knownFlags.end())
        throw UsageError("unknown option '" + arg + "'");
      parsed.flags.push_back(arg);
    } else {
      parsed.positional.push_back(arg);
    }
  }
  return parsed;
}

std::optional<int> HelpOrUsage(const ParsedArgs& parsed, const char* help, std::size_t positional) {
  if (parsed.Has("--help")) {
    std::fputs(help, stdout);
    return 0;
  }
  if (parsed.positional.size() != positional) {
    std::fputs(help, stderr);
    return 2;
  }
  return std::nullopt;
}

void RefuseToReplaceUnless(const std::string& output, std::initializer_list<std::string_view> signatures,
                           const std::string& refusal) {
  std::ifstream existing(output, std::ios::binary);
  if (!existing)
    return;
  // At most the first four bytes are read, so each signature is compared with no more than four
  // bytes.
  char start[4] = {};
  existing.read(start, sizeof start);
  const std::string_view read(start, std::size_t(existing.gcount()));
  if (read.empty())
    return;
  for (const std::string_view signature : signatures)
    if (read.substr(0, signature.size()) == signature)
      return;
  throw UsageError(refusal);
}

} // namespace avuz::cli
