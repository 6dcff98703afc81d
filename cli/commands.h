#pragma once

#include <string>
#include <vector>

namespace avuz::cli {

using Args = std::vector<std::string>;

// Each subcommand takes its own arguments (without the subcommand's name)
// and answers the process exit code.
int RunInfo(const Args& args);
int RunResave(const Args& args);
int RunFrames(const Args& args);
int RunReduce(const Args& args);
int RunOptimize(const Args& args);
int RunExport(const Args& args);
int RunSwf(const Args& args);
int RunMake(const Args& args);
int RunAvi(const Args& args);

} // namespace avuz::cli
