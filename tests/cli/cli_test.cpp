/*
 * Runs the built command-line program through its info, resave, frames, reduce and export
 * commands, and checks its files, standard output, error text and exit codes. Each test writes its
 * input into the temporary folder of the Cli fixture and runs the program through RunCli. It then
 * reads the results back through the same engine calls, so the command line is held to what the
 * engine itself loads and saves. Exit code 0 means success, 1 means a file or write failure, and 2
 * means a command line that does not fit. Several tests also check that a failed run leaves no
 * output file behind.
 */
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

#include "common/stream.h"
#include "gif/frame_playback.h"
#include "raster/bmp_reader.h"
#include "raster/bmp_writer.h"
#include "support/animation_recipe.h"
#include "support/gif_fixtures.h"
#include "support/lzw_test_data.h"
#include "support/giflib_reference.h"
#include "support/temp_folder.h"

namespace avuz {
namespace {

namespace fs = std::filesystem;

// The program path and the arguments go out as one command string, and the shell redirections
// added in OutputThatCannotBeWrittenIsAFailure depend on that.
test::ProgramRun RunCli(const std::string& arguments) {
  return test::RunProgram(std::string(AVUZ_CLI_PATH) + " " + arguments);
}

class Cli : public test::TempFolderTest {
protected:
  // Three frames of 4 x 3, one colour each.
  std::string WriteThreeFrames(const std::string& name) {
    auto image = test::MakeAnimation(test::Recipe());
    WriteFileAtomically(Path(name), test::Save(*image));
    return Path(name);
  }
  // A fixed seed gives the same random animation on every run. Loop count 4 and the first frame's
  // delay 7, disposal 2 and transparent index 1 are the values the info and frames tests look for.
  // Encoding with giflib keeps the input apart from the writer under test.
  std::string WriteAnimation(const std::string& name) {
    std::mt19937 random(3);
    test::ReferenceGif gif = test::RandomAnimation(random);
    gif.loopCount = 4;
    gif.frames[0].delay = 7;
    gif.frames[0].disposal = 2;
    gif.frames[0].transparentIndex = 1;
    const auto bytes = test::EncodeWithGiflib(gif);
    WriteFileAtomically(Path(name), bytes);
    return Path(name);
  }
};

TEST_F(Cli, InfoAsJsonDescribesScreenFramesAndLoop) {
  const std::string file = WriteAnimation("a.gif");
  const test::ProgramRun run = RunCli("info " + file + " --json");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The JSON report is compared with what the engine itself loads from the same file.
  const auto info = nlohmann::json::parse(run.out);
  auto image = test::Load(ReadWholeFile(file));
  EXPECT_EQ(info["signature"], "GIF89a");
  EXPECT_EQ(info["screen"]["width"], image->Width());
  EXPECT_EQ(info["frames"].size(), std::size_t(image->Frames().Count()));
  EXPECT_EQ(info["loop"]["repeat_count"], 4);
  EXPECT_EQ(info["loop"]["identifier"], "NETSCAPE2.0");
  // The test expects the graphic control as the second extension of the first frame.
  const auto& control = info["frames"][0]["extensions"][1];
  EXPECT_EQ(control["type"], "graphic-control");
  EXPECT_EQ(control["delay"], 7);
  EXPECT_EQ(control["disposal"], 2);
  EXPECT_EQ(control["transparent_index"], 1);

  // Without --json the same facts come out as text, with the delay written in hundredths of a
  // second.
  const test::ProgramRun text = RunCli("info " + file);
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_NE(text.out.find("loop: NETSCAPE2.0, repeat count 4"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("delay 7/100 s, disposal 2, transparent yes (index 1)"), std::string::npos) << text.out;
}

// Resave must produce exactly the bytes the engine's own Save gives for the loaded input.
TEST_F(Cli, ResaveWritesWhatTheEngineWrites) {
  const std::string in = WriteAnimation("in.gif");
  const test::ProgramRun run = RunCli("resave " + in + " " + Path("out.gif"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto image = test::Load(ReadWholeFile(in));
  EXPECT_EQ(ReadWholeFile(Path("out.gif")), test::Save(*image));
}

TEST_F(Cli, ErrorsGoToStderrAndLeaveNoOutput) {
  // A file that begins with PNG bytes instead of GIF bytes fails the signature check with exit
  // code 1.
  WriteFileAtomically(Path("bad.gif"), std::vector<std::uint8_t>{'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8});
  const test::ProgramRun info = RunCli("info " + Path("bad.gif"));
  EXPECT_EQ(info.exitCode, 1);
  EXPECT_NE(info.err.find("Invalid GIF signature"), std::string::npos) << info.err;
  const test::ProgramRun resave = RunCli("resave " + Path("bad.gif") + " " + Path("out.gif"));
  EXPECT_EQ(resave.exitCode, 1);
  EXPECT_FALSE(fs::exists(Path("out.gif")));
  // A missing input file is exit code 1, while a missing argument or an unknown option is exit
  // code 2.
  EXPECT_EQ(RunCli("info").exitCode, 2) << "usage errors are not file errors";
  EXPECT_EQ(RunCli("info --bogus x.gif").exitCode, 2);
  EXPECT_EQ(RunCli("info " + Path("missing.gif")).exitCode, 1);
}

TEST_F(Cli, OutputThatCannotBeWrittenIsAFailure) {
  // A report cut short by a full disk must not look like a success.
  const std::string file = WriteThreeFrames("anim.gif");
  for (const std::string& arguments : {"info " + file + " --json", std::string("info --help"), std::string("--help")}) {
    // /dev/full fails every write with "No space left on device". So the report, the command's
    // help and the program's help must each end with exit code 1 and that reason.
    const test::ProgramRun run = RunCli(arguments + " >/dev/full");
    EXPECT_EQ(run.exitCode, 1) << arguments;
    EXPECT_NE(run.err.find("cannot write the output: No space left on device"), std::string::npos) << run.err;
  }
  // The same report sent to /dev/null succeeds, which shows the failure comes from the write and
  // not from the redirection.
  EXPECT_EQ(RunCli("info " + file + " >/dev/null").exitCode, 0);
}

TEST_F(Cli, FramesWritesOnePicturePerShownFrame) {
  const std::string file = WriteAnimation("anim.gif");
  const int frameCount = test::Load(ReadWholeFile(file))->Frames().Count();
  const test::ProgramRun run = RunCli("frames " + file + " " + Path("out"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The first line gives the file name and the frame's time in milliseconds. The delay of 7
  // hundredths from WriteAnimation gives 70, and "frame-0000.png 70\n" is 18 characters long.
  EXPECT_EQ(run.out.substr(0, 18), "frame-0000.png 70\n") << "the first frame's 7 hundredths";
  // There is one line per frame, so the newline count must equal the loaded frame count.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), frameCount);
  for (int i = 0; i < frameCount; ++i) {
    char name[32];
    // Pictures are numbered from 0 with four digits: frame-0000.png, frame-0001.png, and so on.
    std::snprintf(name, sizeof name, "out/frame-%04d.png", i);
    const auto png = ReadWholeFile(Path(name));
    ASSERT_GT(png.size(), 8u);
    // The second byte of a PNG signature is 'P'.
    EXPECT_EQ(png[1], 'P');
  }
  // --no-write takes no folder and must print exactly the same list.
  const test::ProgramRun timed = RunCli("frames " + file + " --no-write");
  EXPECT_EQ(timed.exitCode, 0) << timed.err;
  EXPECT_EQ(timed.out, run.out) << "the same frames and times, without writing";
  // Five hex digits are a usage error, while six digits in mixed case are accepted.
  EXPECT_EQ(RunCli("frames " + file + " " + Path("o2") + " --background 12345").exitCode, 2);
  EXPECT_EQ(RunCli("frames " + file + " " + Path("o3") + " --background 0a0B0c").exitCode, 0);
}

TEST_F(Cli, ADamagedFileOpensPlaysAndSavesWithItsRepairsReported) {
  // An unknown block, a first frame beyond the 2 x 1 screen, data cut after
  // two of its four pixels.
  test::GifBytes bytes;
  // The assertions below follow from these bytes: the frame reaching past the screen makes the
  // canvas 3 x 2, and the codes yield only the first two pixels.
  bytes.Header(2, 1, 4).Raw({0x21, 0x02, 1, 0, 0}).Raw({0x2C}).Word(1).Word(0).Word(2).Word(2).Raw({0, 2});
  bytes.Raw(test::SubBlocks(test::PackCodes({{4, 3}, {1, 3}, {4, 3}, {2, 3}, {4, 3}}), 255, false));
  WriteFileAtomically(Path("damaged.gif"), bytes.Bytes());

  const test::ProgramRun info = RunCli("info " + Path("damaged.gif") + " --verbose");
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.err.find("Unknown extension type 0x02 skipped"), std::string::npos) << info.err;
  // With --verbose each repair is reported on standard error, and the run still exits 0.
  EXPECT_NE(info.err.find("Image data incomplete: the rest of the frame is transparent"), std::string::npos);
  EXPECT_NE(info.out.find("canvas: 3 x 2, enlarged to hold the first frame"), std::string::npos) << info.out;

  const test::ProgramRun frames = RunCli("frames " + Path("damaged.gif") + " " + Path("out") + " --verbose");
  ASSERT_EQ(frames.exitCode, 0) << frames.err;
  // The damaged file yields a single frame, listed with a time of 100.
  EXPECT_EQ(frames.out, "frame-0000.png 100\n");
  EXPECT_NE(frames.err.find("Unknown extension type 0x02 skipped"), std::string::npos) << frames.err;
  const test::ProgramRun resave = RunCli("resave " + Path("damaged.gif") + " " + Path("saved.gif"));
  ASSERT_EQ(resave.exitCode, 0) << resave.err;
  auto saved = test::Load(ReadWholeFile(Path("saved.gif")));
  EXPECT_EQ(saved->Header().ScreenWidth(), 3);
  // The two decoded pixels, 1 and 2, are kept. The cut-off part is filled with 0, and the saved
  // frame also marks 0 as its transparent index.
  EXPECT_EQ(test::Pixels(saved->Frames()[0]), (std::vector<std::uint8_t>{1, 2, 0, 0}));
  EXPECT_EQ(TransparentIndexOf(saved->Frames()[0]), 0);
}

TEST_F(Cli, ReduceWritesAnEightBitBitmap) {
  Bitmap picture(5, 3, PixelFormat::Bits24);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      picture.SetPixel(x, y, RGB(std::uint8_t(x * 50), std::uint8_t(y * 100), 30));
  WriteFileAtomically(Path("in.bmp"), WriteBmp(picture));
  // web216 with Floyd-Steinberg dithering must turn the 5 x 3 24-bit gradient into an 8-bit bitmap
  // of the same width.
  const test::ProgramRun run = RunCli("reduce " + Path("in.bmp") + " " + Path("out.bmp") + " --method web216 --dither floyd-steinberg");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Bitmap reduced = ReadBmp(ReadWholeFile(Path("out.bmp")));
  EXPECT_EQ(reduced.Format(), PixelFormat::Bits8);
  EXPECT_EQ(reduced.Width(), 5);
  // A command line that does not fit is exit code 2, never a file error.
  for (const char* options : {"--method bogus", "--method web216 --dither bogus", "--method bogus --dither nearest",
                              "--method web216 --dither nearest --bits 9", "--method web216 --dither nearest --fast",
                              "--method web216 --dither nearest extra.bmp", "--method web216 --dither"}) {
    // Each of these is exit code 2: an unknown method, an unknown dither, --bits 9, an unknown
    // option, an extra file and a missing dither value. None of them may create x.bmp.
    EXPECT_EQ(RunCli("reduce " + Path("in.bmp") + " " + Path("x.bmp") + " " + options).exitCode, 2) << options;
  }
  EXPECT_FALSE(fs::exists(Path("x.bmp")));
}

TEST_F(Cli, ExportWritesTheChosenFramesUnderTheEditorsNames) {
  const std::string file = WriteThreeFrames("anim.gif");
  fs::create_directory(Path("out"));
  struct Case {
    std::string options;
    std::string name;
    std::string magic;
  };
  // Each case pairs a set of format options with a file name and the leading signature bytes of
  // that format.
  const Case cases[] = {
      {"--format gif --palette windows --colors 16", "a.gif", "GIF8"},
      {"--format jpg --quality 90 --grayscale --progressive", "a.jpg", "\xFF\xD8\xFF"},
      {"--format bmp --monochrome", "a.bmp", "BM"},
      {"--format png", "a.png", "\x89PNG"},
  };
  for (const Case& c : cases) {
    const std::string out = Path("out/" + c.name);
    // --frames 0,2 picks the first and third frames. For a.gif they are written as aGA10.gif and
    // aGA12.gif, and the two paths are printed one per line.
    const test::ProgramRun run = RunCli("export " + file + " " + out + " --frames 0,2 " + c.options);
    ASSERT_EQ(run.exitCode, 0) << c.options << ": " << run.err;
    const std::string stem = out.substr(0, out.size() - 4);
    const std::string ext = out.substr(out.size() - 4);
    EXPECT_EQ(run.out, stem + "GA10" + ext + "\n" + stem + "GA12" + ext + "\n");
    for (const std::string& written : {stem + "GA10" + ext, stem + "GA12" + ext}) {
      const auto bytes = ReadWholeFile(written);
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + long(c.magic.size())), c.magic) << written;
    }
  }
  // Four formats with two frames each leave exactly 8 files in out.
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("out")), fs::directory_iterator()), 8);
  // A monochrome BMP is one bit deep; every frame by default.
  EXPECT_EQ(ReadBmp(ReadWholeFile(Path("out/aGA12.bmp"))).Format(), PixelFormat::Bits1);
  // Without --frames every frame is written, so the third frame's file, allGA12.bmp, appears.
  ASSERT_EQ(RunCli("export " + file + " " + Path("all.bmp") + " --format bmp").exitCode, 0);
  EXPECT_TRUE(fs::exists(Path("allGA12.bmp")));
}

TEST_F(Cli, ExportRefusesWhatDoesNotFitAndReportsFailedFrames) {
  const std::string file = WriteThreeFrames("anim.gif");
  const std::string out = Path("x.jpg");
  // These combinations are refused: no format, an unknown format, a quality with BMP, and quality
  // 0. So are 16 colours without --palette (they pass with it), 12 colours even with it, a
  // reversed range and a non-numeric list.
  for (const char* options : {"", "--format tiff", "--format bmp --quality 5", "--format jpg --quality 0",
                              "--format gif --colors 16", "--format gif --palette windows --colors 12",
                              "--format jpg --frames 3-1", "--format jpg --frames a"}) {
    EXPECT_EQ(RunCli("export " + file + " " + out + " " + options).exitCode, 2) << options;
  }
  // A refused command line writes no frame at all.
  EXPECT_FALSE(fs::exists(Path("xGA10.jpg")));
  // An output folder that does not exist fails on the first frame with exit code 1, and the error
  // names that frame.
  const test::ProgramRun missing = RunCli("export " + file + " " + Path("no/such/x.jpg") + " --format jpg");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("frame 0"), std::string::npos) << missing.err;
  // Frame 999 fails while frame 0 is still written, and the one failed frame makes the whole run
  // exit 1.
  const test::ProgramRun beyond = RunCli("export " + file + " " + out + " --format jpg --frames 0,999");
  EXPECT_EQ(beyond.exitCode, 1);
  EXPECT_NE(beyond.err.find("frame 999"), std::string::npos) << beyond.err;
  EXPECT_TRUE(fs::exists(Path("xGA10.jpg"))) << "the other frames are written";
  // A range reaching past the animation is cut there and reported once,
  // however far it reaches.
  const test::ProgramRun range = RunCli("export " + file + " " + Path("r.jpg") + " --format jpg --frames 1-5000");
  EXPECT_EQ(range.exitCode, 1);
  EXPECT_EQ(range.err, "avuzidar-cli export: frames 3-5000: There is no such frame\n");
  EXPECT_TRUE(fs::exists(Path("rGA11.jpg")) && fs::exists(Path("rGA12.jpg")));
  EXPECT_EQ(RunCli("export --help").exitCode, 0);
}

} // namespace
} // namespace avuz
