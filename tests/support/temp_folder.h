#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace avuz::test {

// A folder of its own for each test (ctest runs tests as parallel
// processes), removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

private:
  std::filesystem::path folder_;
};

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a shell command line and collects its exit code, stdout and stderr.
ProgramRun RunProgram(const std::string& commandLine);

} // namespace avuz::test
