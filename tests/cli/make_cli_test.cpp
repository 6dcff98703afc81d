/*
 * Checks the make command, which builds a GIF animation from a list of pictures, one frame per
 * picture in the order given. The fixture encodes PNG or JPEG test pictures into the temporary
 * folder, and the program runs as a separate process. The result is loaded back to check frame
 * count, canvas size, loop count, delays, palettes and pixels. Unreadable pictures are reported
 * and left out, and exit code 2 marks a command line that does not fit. An existing PNG named as
 * the animation is refused, while an empty file or one starting with a GIF signature is replaced.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "common/stream.h"
#include "gif/animation_edits.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "support/gif_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace avuz {
namespace {

test::ProgramRun RunCli(const std::string& arguments) {
  return test::RunProgram(std::string(AVUZ_CLI_PATH) + " " + arguments);
}

class MakeCli : public test::TempFolderTest {
protected:
  // Encodes the picture with the named coder ("PNG" or "JPEG" here), writes it under the given
  // name and returns the full path.
  std::string Picture(const std::string& name, const std::string& coder, const test::TestPicture& picture) {
    test::WriteBytes(Path(name), test::EncodePicture(picture, coder));
    return Path(name);
  }
};

TEST_F(MakeCli, BuildsAnAnimationAsTheWizardDoes) {
  const test::TestPicture few = test::FewColorPicture();
  const std::string a = Picture("a.png", "PNG", few);
  const std::string b = Picture("b.jpg", "JPEG", test::ManyColorPicture(20, 12));
  // Picture a appears twice around b, giving three frames. --delay is in seconds, so 2.5 becomes
  // 250 hundredths.
  const test::ProgramRun run =
      RunCli("make " + Path("out.gif") + " " + a + " " + b + " " + a + " --delay 2.5 --loop 3 --palette global");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto made = test::Load(ReadWholeFile(Path("out.gif")));
  ASSERT_EQ(made->Frames().Count(), 3);
  // The larger picture grew the animation.
  EXPECT_EQ(made->Width(), 20);
  EXPECT_EQ(made->Height(), 12);
  EXPECT_EQ(GetLoopCount(*made), 3);
  // The delay is checked on every frame, along with the absence of a local colour table.
  for (const auto& frame : made->Frames()) {
    EXPECT_EQ(frame->ControlBlock()->Delay(), 250);
    // One global table for all.
    EXPECT_EQ(frame->LocalMap().Count(), 0);
  }
  // Every pixel of the first frame, looked up in its palette, must give exactly the few-colour
  // picture's colour, so that picture passes through colour reduction unchanged.
  TGIFSubImage& first = made->Frames()[0];
  const Palette colors = first.FramePalette();
  for (int y = 0; y < few.height; ++y)
    for (int x = 0; x < few.width; ++x)
      ASSERT_EQ(EntryColor(colors[first.PixelAt(x, y)]), few.At(x, y));
}

TEST_F(MakeCli, OptionsAnswerTheQuestions) {
  const std::string small = Picture("small.png", "PNG", test::FewColorPicture(8, 6));
  const std::string big = Picture("big.png", "PNG", test::ManyColorPicture(30, 20));
  // crop keeps the canvas at the first picture's 8 x 6 and cuts the 30 x 20 picture down to that
  // size.
  const test::ProgramRun run = RunCli("make " + Path("out.gif") + " " + small + " " + big +
                                      " --size crop --palette local --colors 16 --dither floyd-steinberg");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto made = test::Load(ReadWholeFile(Path("out.gif")));
  ASSERT_EQ(made->Frames().Count(), 2);
  EXPECT_EQ(made->Width(), 8);
  EXPECT_EQ(made->Frames()[1].Width(), 8);
  EXPECT_EQ(made->Frames()[1].Height(), 6);
  // Without --loop and --delay, the test expects loop count 0 and a delay of 100 hundredths.
  EXPECT_EQ(GetLoopCount(*made), 0);
  EXPECT_EQ(made->Frames()[1].ControlBlock()->Delay(), 100);
}

TEST_F(MakeCli, BadPicturesAreReportedAndLeftOut) {
  const std::string good = Picture("good.png", "PNG", test::FewColorPicture());
  test::WriteBytes(Path("text.png"), {'h', 'i'});
  // The list holds one unreadable file, one good picture and one missing file. The run exits 1 but
  // still writes the good picture as the only frame.
  const test::ProgramRun run =
      RunCli("make " + Path("out.gif") + " " + Path("text.png") + " " + good + " " + Path("none.png"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("text.png"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("none.png: no such file"), std::string::npos) << run.err;
  EXPECT_EQ(test::Load(ReadWholeFile(Path("out.gif")))->Frames().Count(), 1);

  // Nothing readable: no file at all.
  const test::ProgramRun none = RunCli("make " + Path("empty.gif") + " " + Path("text.png"));
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(Path("empty.gif")));
}

TEST_F(MakeCli, UsageErrors) {
  const std::string good = Picture("good.png", "PNG", test::FewColorPicture());
  // Each of these is exit code 2 with a message: no pictures, 100 colours, a negative delay, an
  // unknown palette, an unknown size and --loop without a value. None of them creates o.gif.
  for (const std::string& arguments :
       {"make " + Path("o.gif"), "make " + Path("o.gif") + " " + good + " --colors 100",
        "make " + Path("o.gif") + " " + good + " --delay -1", "make " + Path("o.gif") + " " + good + " --palette x",
        "make " + Path("o.gif") + " " + good + " --size fit", "make " + Path("o.gif") + " " + good + " --loop"}) {
    const test::ProgramRun run = RunCli(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments;
    EXPECT_FALSE(run.err.empty()) << arguments;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("o.gif")));

  // The animation's name put last: the first picture is not replaced.
  const std::vector<std::uint8_t> picture = ReadWholeFile(good);
  const std::string other = Picture("other.png", "PNG", test::FewColorPicture());
  // Here good.png takes the animation's place. Because it is a PNG it is refused with exit code 2,
  // and its bytes are checked to be unchanged.
  const test::ProgramRun swapped = RunCli("make " + good + " " + other + " " + Path("new.gif"));
  EXPECT_EQ(swapped.exitCode, 2);
  EXPECT_NE(swapped.err.find("is not a GIF file"), std::string::npos) << swapped.err;
  EXPECT_EQ(ReadWholeFile(good), picture);
  // An existing animation is replaced as before; an empty file too.
  test::WriteBytes(Path("old.gif"), {'G', 'I', 'F', '8', '9', 'a'});
  test::WriteBytes(Path("blank.gif"), {});
  // A file holding only a GIF signature and an empty file are both overwritten, and the first then
  // holds the one new frame.
  EXPECT_EQ(RunCli("make " + Path("old.gif") + " " + good).exitCode, 0);
  EXPECT_EQ(RunCli("make " + Path("blank.gif") + " " + good).exitCode, 0);
  EXPECT_EQ(test::Load(ReadWholeFile(Path("old.gif")))->Frames().Count(), 1);

  const test::ProgramRun help = RunCli("make --help");
  // Help exits 0 and must describe the palette option.
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--palette NAME"), std::string::npos);
}

} // namespace
} // namespace avuz
