// avuzidar-cli swf: the editor's Flash export from the command line.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "common/stream.h"
#include "gif/gif_image.h"
#include "support/animation_recipe.h"
#include "support/gif_fixtures.h"
#include "support/swf_reader.h"
#include "support/temp_folder.h"

namespace avuz {
namespace {

namespace fs = std::filesystem;

// Runs the built program with the arguments appended to its path, and returns its exit code and
// captured output.
test::ProgramRun RunCli(const std::string& arguments) {
  return test::RunProgram(std::string(AVUZ_CLI_PATH) + " " + arguments);
}

class SwfCli : public test::TempFolderTest {
protected:
  // Saves the image through the engine's writer into the temporary folder and returns the path, so
  // each test can build its input in memory.
  std::string Write(TGIFImage& image, const std::string& name) {
    WriteFileAtomically(Path(name), test::Save(image));
    return Path(name);
  }
};

TEST_F(SwfCli, WritesTheMovieAndPrintsItsHtml) {
  // Three frames of 100 x 50 are each shown for 10 hundredths of a second. The test expects a
  // movie of 6 frames at a rate of 10 frames per second.
  auto image = test::MakeAnimation(test::Recipe().Frames(3).Width(100).Height(50).Delays({10, 10, 10}));
  const std::string gif = Write(*image, "anim.gif");
  const test::ProgramRun run = RunCli("swf " + gif + " " + Path("anim.swf"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const test::SwfFile swf = test::ReadSwfFile(Path("anim.swf"));
  EXPECT_EQ(swf.frameCount, 6);
  EXPECT_EQ(swf.frameRate, 10);
  // The HTML goes to standard output, 13 lines in all. It is sized by the animation, names the
  // movie by file name alone and sets loop to true.
  EXPECT_NE(run.out.find("  ID=Untitled WIDTH=100 HEIGHT=50>\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("<PARAM NAME=movie VALUE=\"anim.swf\">\n"), std::string::npos);
  EXPECT_NE(run.out.find("<PARAM NAME=loop VALUE=true>\n"), std::string::npos);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 13);
}

TEST_F(SwfCli, AnimationThatPlaysOnceDoesNotLoop) {
  // No repeat count gives an animation without a loop, so the HTML's loop parameter becomes false.
  auto image = test::MakeAnimation(test::Recipe().Frames(2).Repeat(std::nullopt));
  const std::string gif = Write(*image, "once.gif");
  const test::ProgramRun run = RunCli("swf " + gif + " " + Path("once.swf"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("<PARAM NAME=loop VALUE=false>"), std::string::npos);
}

TEST_F(SwfCli, RefusedAnimationWritesNothing) {
  TGIFImage image;
  image.GlobalMap().Append(RGB(1, 2, 3));
  // The single frame added here gives the animation the 9 000 x 1 size that the expected message
  // names, and the export refuses it.
  test::AddControl(test::AddFrame(image, 8999, 0, 1, 1, {0}), 10, 1);
  const std::string gif = Write(image, "wide.gif");
  const test::ProgramRun run = RunCli("swf " + gif + " " + Path("wide.swf"));
  EXPECT_EQ(run.exitCode, 1);
  // A refused movie prints no HTML and exits 1.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("avuzidar-cli swf: The animation is 9 000 x 1 pixels"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(Path("wide.swf")));
  // Nothing but the animation is left in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(Path("wide.swf")).parent_path()))
    ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(SwfCli, UnwritableTargetFailsWithoutALeftover) {
  auto image = test::MakeAnimation(test::Recipe().Frames(2));
  const std::string gif = Write(*image, "a.gif");
  // A target inside a folder that does not exist fails with exit code 1, and the program must not
  // create the folder.
  const test::ProgramRun run = RunCli("swf " + gif + " " + Path("missing/folder/a.swf"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(run.err.empty());
  EXPECT_FALSE(fs::exists(Path("missing")));
}

// "swf a.gif a.gif" must not replace the animation with its movie.
TEST_F(SwfCli, OnlyAMovieIsReplaced) {
  auto image = test::MakeAnimation(test::Recipe().Frames(2));
  const std::string gif = Write(*image, "a.gif");
  const std::vector<std::uint8_t> animation = test::Save(*image);
  // Naming the GIF itself as the target is a usage error with exit code 2, and the GIF keeps the
  // bytes it was saved with.
  const test::ProgramRun same = RunCli("swf " + gif + " " + gif);
  EXPECT_EQ(same.exitCode, 2);
  EXPECT_NE(same.err.find("is not a Flash movie and is not replaced"), std::string::npos) << same.err;
  EXPECT_EQ(ReadWholeFile(gif), animation);

  // An existing movie is replaced, so a second run over a.swf succeeds as well.
  ASSERT_EQ(RunCli("swf " + gif + " " + Path("a.swf")).exitCode, 0);
  EXPECT_EQ(RunCli("swf " + gif + " " + Path("a.swf")).exitCode, 0);
}

TEST_F(SwfCli, HelpAndUsage) {
  const test::ProgramRun help = RunCli("swf --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Usage: avuzidar-cli swf IN.gif OUT.swf"), std::string::npos);
  // A single file name or an unknown option is exit code 2, and the program's top-level help must
  // list swf.
  EXPECT_EQ(RunCli("swf only-one.gif").exitCode, 2);
  EXPECT_EQ(RunCli("swf a.gif b.swf --fast").exitCode, 2);
  EXPECT_NE(RunCli("--help").out.find("swf"), std::string::npos);
}

} // namespace
} // namespace avuz
