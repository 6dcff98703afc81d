/*
 * Drives the built command-line program's optimize subcommand as a child process and checks its
 * exit code, its printed text and the file it writes. The fixture gives each test a temporary
 * folder: Write saves a built image there and returns its path, Run launches the program with
 * "optimize" and the given arguments, and the tests reload the output and compare its playback,
 * its local tables or its exact bytes with the input. SizesReport rebuilds the size lines the
 * program is expected to print.
 */
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "common/stream.h"
#include "optimize/optimize_for_size.h"
#include "support/byte_compare.h"
#include "support/gif_fixtures.h"
#include "support/optimize_animations.h"
#include "support/temp_folder.h"

namespace avuz {
namespace {

namespace fs = std::filesystem;

class OptimizeCommand : public test::TempFolderTest {
protected:
  // The arguments are appended after a single space to the program path. The returned run carries
  // the exit code and the captured out and err text read by the tests.
  test::ProgramRun Run(const std::string& arguments) const {
    return test::RunProgram(std::string(AVUZ_CLI_PATH) + " optimize " + arguments);
  }

  // Returns the full path inside the temporary folder, so the result can go straight into a
  // command line.
  std::string Write(const std::string& name, TGIFImage& image) {
    WriteFileAtomically(Path(name), test::Save(image));
    return Path(name);
  }
};

// Example: before 1000 and after 900 give "saving: 10.0%", the drop taken as a share of the input
// size.
std::string SizesReport(std::size_t before, std::size_t after) {
  char text[128];
  std::snprintf(text, sizeof text, "before: %zu bytes\nafter:  %zu bytes\nsaving: %.1f%%\n", before, after,
                100.0 * (double(before) - double(after)) / double(before));
  return text;
}

TEST_F(OptimizeCommand, EachOptionShrinksAndKeepsThePlayback) {
  for (const auto& animation : test::OptimizerAnimations()) {
    // Only these two animations from the optimizer set are run through the program. All others are
    // skipped.
    if (animation.name != "sprite_local_tables" && animation.name != "repeated_keep")
      continue;
    auto original = animation.build();
    const std::string in = Write(animation.name + ".gif", *original);
    // The reference is the timeline of the file as written and read back, not of the built image,
    // so both sides go through the same decoder.
    const auto before = test::PlayedTimeline(*test::Load(ReadWholeFile(in)));
    // The empty entry runs the command with no option at all.
    for (const char* options : {"", "--trim --merge", "--cleanup", "--colormaps", "--global", "--all"}) {
      SCOPED_TRACE(animation.name + " " + options);
      const test::ProgramRun run = Run(in + " " + Path("out.gif") + " " + options);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const auto out = ReadWholeFile(Path("out.gif"));
      // The report must show the input file's size and the size of the bytes actually written.
      EXPECT_NE(run.out.find(SizesReport(fs::file_size(in), out.size())), std::string::npos) << run.out;
      auto optimized = test::Load(out);
      EXPECT_TRUE(test::SamePlayback(before, test::PlayedTimeline(*optimized), true));
      // With this option, no frame of the written file may keep a local table.
      if (std::string(options) == "--global") {
        for (const auto& frame : optimized->Frames())
          EXPECT_EQ(frame->LocalMap().Count(), 0);
      }
    }
  }
}

TEST_F(OptimizeCommand, AllMergesTablesOnlyWhenNoColourChanges) {
  // 300 colours in use over two local tables: one table cannot hold them.
  auto image = test::BuildAnimation(20, 15, test::Palette(300), false, {});
  // Each of the two frames shows 300 pixels cycling over indices 0 to 149, so every entry of its
  // 150-colour local table is shown.
  for (int part = 0; part < 2; ++part) {
    std::vector<std::uint8_t> pixels(300);
    for (int i = 0; i < 300; ++i)
      pixels[std::size_t(i)] = std::uint8_t(i % 150);
    TGIFSubImage& frame = test::AddFrame(*image, 0, 0, 20, 15, pixels);
    for (TColor color : test::Palette(300, 9 + unsigned(part)))
      if (frame.LocalMap().Count() < 150)
        frame.LocalMap().Append(color);
  }
  const std::string in = Write("many.gif", *image);
  const test::ProgramRun all = Run(in + " " + Path("all.gif") + " --all");
  ASSERT_EQ(all.exitCode, 0) << all.err;
  // A single table holds 256 colours, and 300 − 256 gives the 44 colours named in the message.
  EXPECT_NE(all.out.find("colour tables kept: one table would change 44 colours"), std::string::npos) << all.out;
  // Frame 1 still has a local table, so --all left the tables separate.
  EXPECT_GT(test::Load(ReadWholeFile(Path("all.gif")))->Frames()[1].LocalMap().Count(), 0);

  const test::ProgramRun global = Run(in + " " + Path("global.gif") + " --global");
  ASSERT_EQ(global.exitCode, 0) << global.err;
  // --global merges anyway and reports the same 44 colours on the error stream while still exiting
  // with 0.
  EXPECT_EQ(global.err, "warning: 44 colours did not fit into one table and show other colours\n");
}

// Noise over all 256 colours: nothing makes it smaller, and the file comes
// out as it went in.
TEST_F(OptimizeCommand, AllNeverWritesMoreThanItWasGiven) {
  std::vector<std::uint8_t> pixels(64 * 64);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = std::uint8_t((i * 2654435761u) >> 13);
  auto image = test::BuildAnimation(64, 64, test::Palette(256), true, {});
  test::AddFrame(*image, 0, 0, 64, 64, pixels);
  // Noise as our optimizer packed it already: there is nothing left to gain.
  const std::string in = Path("noise.gif");
  // The input is the optimizer's own output, so a second pass has nothing to gain.
  WriteFileAtomically(in, OptimizeFileForSize(test::Save(*image)).Bytes);
  for (const char* options : {"", "--all"}) {
    const test::ProgramRun run = Run(in + " " + Path("out.gif") + " " + options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("file kept as it was: the optimized one was not smaller"), std::string::npos) << run.out;
    // For both option sets, the written file must match the input byte for byte.
    EXPECT_EQ(ReadWholeFile(Path("out.gif")), ReadWholeFile(in));
  }
}

TEST_F(OptimizeCommand, FailuresLeaveNoOutput) {
  // A missing input file gives exit code 1.
  EXPECT_EQ(Run(Path("missing.gif") + " " + Path("out.gif")).exitCode, 1);
  // Only the signature and a single byte follow, so reading must fail.
  WriteFileAtomically(Path("broken.gif"), test::Bytes({'G', 'I', 'F', '8', '9', 'a', 1}));
  const test::ProgramRun broken = Run(Path("broken.gif") + " " + Path("out.gif"));
  EXPECT_EQ(broken.exitCode, 1);
  // The error text must begin with this prefix; rfind at position 0 works as a starts-with test.
  EXPECT_EQ(broken.err.rfind("avuzidar-cli optimize: ", 0), 0u) << broken.err;
  EXPECT_FALSE(fs::exists(Path("out.gif")));
  // A missing output argument or an unknown option gives exit code 2, not 1.
  EXPECT_EQ(Run(Path("broken.gif")).exitCode, 2);
  EXPECT_EQ(Run(Path("broken.gif") + " " + Path("out.gif") + " --smaller").exitCode, 2);
  const test::ProgramRun help = Run("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--colormaps"), std::string::npos);
}

} // namespace
} // namespace avuz
