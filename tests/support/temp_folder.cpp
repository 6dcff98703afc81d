/*
 * Gives each test a folder of its own under the system temporary directory, made by mkdtemp in
 * SetUp and removed with all its contents in TearDown. RunProgram runs a command line through the
 * shell with popen. It reads stdout from the pipe and sends stderr to a temporary file, which it
 * reads back and deletes once the command has ended.
 */
#include "support/temp_folder.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "common/stream.h"

namespace avuz::test {

namespace fs = std::filesystem;

void TempFolderTest::SetUp() {
  // mkdtemp replaces the XXXXXX in place, so pattern holds the folder's real name afterwards.
  std::string pattern = (fs::temp_directory_path() / "avuz_test_XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot create a temporary folder");
  folder_ = pattern;
}

void TempFolderTest::TearDown() { fs::remove_all(folder_); }

ProgramRun RunProgram(const std::string& commandLine) {
  std::string errPath = (fs::temp_directory_path() / "avuz_stderr_XXXXXX").string();
  const int errFile = mkstemp(errPath.data());
  if (errFile < 0)
    throw std::runtime_error("cannot create a temporary file");
  // Only the unique name is needed; the shell reopens the file through the 2> redirection.
  close(errFile);
  ProgramRun run;
  FILE* pipe = popen((commandLine + " 2>" + errPath).c_str(), "r");
  if (!pipe)
    throw std::runtime_error("cannot start " + commandLine);
  std::array<char, 4096> buffer;
  // Reads until fread returns 0, at the end of the command's output.
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    run.out.append(buffer.data(), n);
  // pclose waits for the shell, and WEXITSTATUS takes the exit code from its status.
  run.exitCode = WEXITSTATUS(pclose(pipe));
  // stderr is read only after pclose, once the command has finished writing it.
  const std::vector<std::uint8_t> err = ReadWholeFile(errPath);
  run.err.assign(err.begin(), err.end());
  fs::remove(errPath);
  return run;
}

} // namespace avuz::test
