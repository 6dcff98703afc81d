/*
 * Tests the stream helpers. MemoryStream reads short at its end and lets Seek go past it, while
 * ReadChecked throws GIFException when fewer bytes remain than asked. ReadWholeFile names a folder
 * in its error. WriteFileAtomically replaces a target only after a whole write and leaves no
 * temporary file behind on success or failure. When the replace fails, its error names the target,
 * and a new file's mode follows the umask while a replaced one keeps its mode. Each file test
 * works in its own folder under the temp directory and removes it at the end.
 */
#include <filesystem>
#include <stdexcept>
#include <string>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/gif_exception.h"
#include "common/stream.h"

namespace avuz {
namespace {

TEST(MemoryStream, ReadsShortAtTheEndAndSeeksPastIt) {
  MemoryStream stream({1, 2, 3});
  std::uint8_t buffer[4] = {};
  // Only 3 bytes exist, so a 4-byte Read returns 3 instead of failing.
  EXPECT_EQ(stream.Read(buffer, 4), 3u);
  stream.Seek(10);
  EXPECT_EQ(stream.Read(buffer, 1), 0u);
  // After seeking to 10 in a 3-byte stream, Remaining reports 0, not a negative count.
  EXPECT_EQ(stream.Remaining(), 0);
  stream.Seek(1);
  // From position 1 only 2 bytes remain, so asking ReadChecked for 3 throws.
  EXPECT_THROW(stream.ReadChecked(buffer, 3), GIFException);
}

TEST(ReadWholeFile, AFolderIsRefusedByName) {
  const auto dir = std::filesystem::temp_directory_path() / "avuz_read_folder_test";
  std::filesystem::create_directories(dir);
  try {
    ReadWholeFile(dir.string());
    ADD_FAILURE() << "a folder was read";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot read \"" + dir.string() + "\": Is a directory");
  }
  std::filesystem::remove_all(dir);
}

TEST(WriteFileAtomically, ReplacesTheTargetOnlyAfterAWholeWrite) {
  const auto dir = std::filesystem::temp_directory_path() / "avuz_atomic_test";
  // Removed first so a folder left by an earlier failed run cannot skew the file counts below.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "out.gif").string();
  const std::vector<std::uint8_t> first{1, 2, 3}, second{4, 5};
  WriteFileAtomically(target, first);
  WriteFileAtomically(target, second);
  EXPECT_EQ(ReadWholeFile(target), second);
  // Exactly one entry: the second write left no temporary file beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  // A missing parent folder makes the write throw; it is not created.
  EXPECT_THROW(WriteFileAtomically((dir / "missing" / "x.gif").string(), first), std::exception);

  // A streaming writer that fails half-way leaves the file as it was and no
  // half-written file beside it.
  EXPECT_THROW(WriteFileAtomically(target,
                                   [](Stream& file) {
                                     // This byte is written before the failure and must never
                                     // reach the target.
                                     file.WriteByte(9);
                                     throw std::runtime_error("disk full");
                                   }),
               std::runtime_error);
  EXPECT_EQ(ReadWholeFile(target), second);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

  // A target that cannot be replaced is named in the error, not the
  // temporary file that was removed again.
  const auto folder = dir / "a folder";
  std::filesystem::create_directory(folder);
  try {
    WriteFileAtomically(folder.string(), first);
    ADD_FAILURE() << "a folder was replaced";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Cannot write \"" + folder.string() + "\": ", 0), 0u) << error.what();
  }
  // Two entries, out.gif and the folder, show the temporary file made for the failed replace was
  // removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
  std::filesystem::remove_all(dir);
}

TEST(WriteFileAtomically, ANewFileFollowsTheUmaskAndAReplacedOneKeepsItsPermissions) {
  namespace fs = std::filesystem;
  const auto dir = fs::temp_directory_path() / "avuz_atomic_perms_test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  // umask returns the previous mask, restored below so later tests are unaffected; with 077 a new
  // file gets only owner read and write.
  const mode_t before = umask(077);
  WriteFileAtomically((dir / "private.gif").string(), bytes);
  umask(022);
  WriteFileAtomically((dir / "shared.gif").string(), bytes);
  // Mode 0640 is set by hand before rewriting; a replace that applied the 022 umask instead of
  // keeping the old mode would give 0644.
  fs::permissions(dir / "shared.gif", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteFileAtomically((dir / "shared.gif").string(), bytes);
  umask(before);
  EXPECT_EQ(fs::status(dir / "private.gif").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(dir / "shared.gif").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::remove_all(dir);
}

} // namespace
} // namespace avuz
