// avuzidar-cli avi: the editor's AVI import from the command line.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "gif/animation_edits.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "support/avi_fixtures.h"
#include "support/temp_folder.h"

namespace avuz {
namespace {

namespace fs = std::filesystem;

// Runs the built command-line program with the arguments appended to its path, and returns the
// exit code and captured output that RunProgram gathers.
test::ProgramRun RunCli(const std::string& arguments) {
  return test::RunProgram(std::string(AVUZ_CLI_PATH) + " " + arguments);
}

class AviCli : public test::TempFolderTest {};

TEST_F(AviCli, ConvertsTheVideoToALoopingAnimation) {
  test::AviRecipe recipe;
  // Rate 30000 over scale 1001 is about 29.97 frames per second, so each frame lasts about 3.3
  // hundredths of a second, and the test expects a GIF delay of 3 on every frame.
  recipe.rate = 30000;
  recipe.scale = 1001;
  test::WriteTestAvi(Path("clip.avi"), recipe);
  const test::ProgramRun run = RunCli("avi " + Path("clip.avi") + " " + Path("clip.gif"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Not a terminal: no progress.
  EXPECT_EQ(run.err, "");
  // The GIF is read back through the engine's own loader to check its frames, loop count and
  // delays.
  TGIFImage image;
  image.LoadFromFile(Path("clip.gif"));
  ASSERT_EQ(image.Frames().Count(), 4);
  EXPECT_EQ(GetLoopCount(image), 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(image.Frames()[i].ControlBlock()->Delay(), 3);
}

TEST_F(AviCli, SizeLimitUnlessLifted) {
  test::AviRecipe recipe;
  recipe.width = 64;
  recipe.height = 48;
  recipe.frames = 60;
  test::WriteTestAvi(Path("long.avi"), recipe);
  // This check must pass first: the clip has to reach 500000 bytes, or the refusal below would
  // test nothing.
  ASSERT_GE(fs::file_size(Path("long.avi")), 500000u);
  // Without the option the import is refused with exit code 1, and no GIF is written at all.
  const test::ProgramRun refused = RunCli("avi " + Path("long.avi") + " " + Path("long.gif"));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "avuzidar-cli avi: AVI File Import is limited to files that are less than 500KB.\n");
  EXPECT_FALSE(fs::exists(Path("long.gif")));

  // The same file passes once --no-size-limit is given, and all 60 of its frames reach the GIF.
  const test::ProgramRun lifted = RunCli("avi " + Path("long.avi") + " " + Path("long.gif") + " --no-size-limit");
  ASSERT_EQ(lifted.exitCode, 0) << lifted.err;
  TGIFImage image;
  image.LoadFromFile(Path("long.gif"));
  EXPECT_EQ(image.Frames().Count(), 60);
}

TEST_F(AviCli, FailuresWriteNothing) {
  struct Case {
    std::string arguments;
    int exitCode;
    std::string error;
  };
  // Seven bytes of plain text give a file that exists but is not an AVI.
  test::WriteFileBytes(Path("text.avi"), {'n', 'o', 't', ' ', 'a', 'v', 'i'});
  // Exit code 1 covers both an unreadable file and a missing one, with the same message. Exit code
  // 2 covers a command line that does not fit, here a missing output name and an unknown option.
  const Case cases[] = {
      {"avi " + Path("text.avi") + " " + Path("out.gif"), 1, "avuzidar-cli avi: Failed to open AVI file\n"},
      {"avi " + Path("missing.mpg") + " " + Path("out.gif"), 1, "avuzidar-cli avi: Failed to open AVI file\n"},
      {"avi " + Path("text.avi"), 2, ""},
      {"avi --fast " + Path("text.avi") + " " + Path("out.gif"), 2, ""},
  };
  for (const Case& c : cases) {
    const test::ProgramRun run = RunCli(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    // The usage cases carry an empty message, so only their exit code is checked.
    if (!c.error.empty()) {
      EXPECT_EQ(run.err, c.error) << c.arguments;
    }
    // No case may leave out.gif behind, whatever made it fail.
    EXPECT_FALSE(fs::exists(Path("out.gif"))) << c.arguments;
  }
  // Help exits 0 and must name the option that lifts the size limit.
  const test::ProgramRun help = RunCli("avi --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--no-size-limit"), std::string::npos);
}

} // namespace
} // namespace avuz
