// Save As Macromedia Flash (command 106): the save dialog, the movie, the
// status panels and the HTML dialog.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "command_table.h"
#include "support/swf_reader.h"

namespace avuz {
namespace {

using test::Recipe;

// Each case drives Save As Flash through the scripted ui and checks the written SWF with the
// test's reader.
class SaveAsFlashTest : public test::EditorTest {
protected:
  // Records the text of status panel 2 on every statusChanged, so texts that were only shown
  // during the export can still be checked.
  QStringList statusTexts;
  void SetUp() override {
    QObject::connect(&editor, &TAnimationEditor::statusChanged,
                     [this] { statusTexts.append(editor.StatusText(2)); });
  }
  // Reads the written SWF; QFile::encodeName gives the path in the file system's encoding.
  test::SwfFile Movie(const QString& path) { return test::ReadSwfFile(QFile::encodeName(path).toStdString()); }
};

TEST_F(SaveAsFlashTest, DisabledWithoutAnAnimation) {
  // The command exists even with no animation open, but stays disabled until one is opened.
  EXPECT_TRUE(editor.CommandAvailable(cmdSaveAsFlash));
  EXPECT_FALSE(editor.CommandEnabled(cmdSaveAsFlash));
  OpenAnimation(Recipe().Frames(2));
  EXPECT_TRUE(editor.CommandEnabled(cmdSaveAsFlash));
}

TEST_F(SaveAsFlashTest, ShowsHowFarItHasComeFrameByFrame) {
  // A long animation takes a while: the status bar shows it going on.
  OpenAnimation(Recipe().Frames(4).Delays({10, 10, 10, 10}));
  std::vector<int> shown;
  // Records each new percentage while the progress bar is visible; four frames give steps of 25.
  QObject::connect(&editor, &TAnimationEditor::statusChanged, [&] {
    if (editor.ProgressVisible() && (shown.empty() || shown.back() != editor.ProgressPercent()))
      shown.push_back(editor.ProgressPercent());
  });
  ui.saveAnswers.push_back(PathOf("movie.swf"));
  editor.DispatchCommand(cmdSaveAsFlash);
  EXPECT_EQ(shown, (std::vector<int>{0, 25, 50, 75, 100}));
  EXPECT_FALSE(editor.ProgressVisible());
  EXPECT_TRUE(QFile::exists(PathOf("movie.swf")));
}

TEST_F(SaveAsFlashTest, WindowGoesOnWhileTheMovieIsWritten) {
  // A call posted once the export is under way runs while it still is: the
  // window's event loop turns meanwhile.
  OpenAnimation(Recipe().Frames(3));
  bool posted = false, ranWhileExporting = false;
  // On the first status change with progress showing, one call is queued. It runs only if the
  // event loop turns before the export ends, and records whether progress was still visible when
  // it did.
  QObject::connect(&editor, &TAnimationEditor::statusChanged, [&] {
    if (!editor.ProgressVisible() || posted)
      return;
    posted = true;
    QMetaObject::invokeMethod(
        &editor, [&] { ranWhileExporting = editor.ProgressVisible(); }, Qt::QueuedConnection);
  });
  ui.saveAnswers.push_back(PathOf("movie.swf"));
  editor.DispatchCommand(cmdSaveAsFlash);
  EXPECT_TRUE(posted);
  EXPECT_TRUE(ranWhileExporting);
  // The movie has two SWF frames for each of the three GIF frames.
  EXPECT_EQ(Movie(PathOf("movie.swf")).frameCount, 6);
  EXPECT_EQ(ui.flashHtmls.size(), 1u);
}

TEST_F(SaveAsFlashTest, UntitledDocumentProposesDotSwf) {
  // The empty answer cancels; only the proposal matters here.
  ui.saveAnswers.push_back("");
  editor.SaveAsFlash();
  ASSERT_EQ(ui.saveDialogs.size(), 1u);
  // With no file name yet, the proposed name is just the suffix.
  EXPECT_EQ(ui.saveDialogs[0].fileName, ".swf");
}

TEST_F(SaveAsFlashTest, WritesTheMovieAndShowsItsHtml) {
  const QString gif = OpenAnimation(Recipe().Frames(3).Width(100).Height(50).Delays({10, 10, 10}), "walk.gif");
  const QString target = PathOf("movie.swf");
  ui.saveAnswers.push_back(target);
  editor.DispatchCommand(cmdSaveAsFlash);
  ASSERT_EQ(ui.saveDialogs.size(), 1u);
  // The proposal takes the GIF's base name and its folder.
  EXPECT_EQ(ui.saveDialogs[0].fileName, "walk.swf");
  EXPECT_EQ(ui.saveDialogs[0].filter, "Macromedia Flash (*.swf)");
  EXPECT_EQ(ui.saveDialogs[0].defaultSuffix, "swf");
  EXPECT_EQ(ui.saveDialogs[0].folder, QFileInfo(gif).absolutePath());
  EXPECT_TRUE(ui.messages.empty()) << ui.MessageTexts().join("; ").toStdString();

  const test::SwfFile swf = Movie(target);
  EXPECT_EQ(swf.frameCount, 6);
  // The movie's frame rate is expected to be 10 for frames that each wait 10 hundredths.
  EXPECT_EQ(swf.frameRate, 10);
  const auto placements = swf.Placements();
  ASSERT_EQ(placements.size(), 6u);
  // Placements alternate: even ones place a frame with alphaAdd -128, and odd ones are moves with
  // no alpha change.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(placements[std::size_t(i)].second.Move(), i % 2 == 1);
    EXPECT_EQ(placements[std::size_t(i)].second.alphaAdd, i % 2 == 0 ? -128 : 0);
  }

  ASSERT_EQ(ui.flashHtmls.size(), 1u);
  EXPECT_EQ(ui.flashHtmls[0].width, 100);
  EXPECT_EQ(ui.flashHtmls[0].height, 50);
  EXPECT_EQ(ui.flashHtmls[0].movieFileName, "movie.swf");
  EXPECT_TRUE(ui.flashHtmls[0].loop);
  EXPECT_TRUE(statusTexts.contains("Initializing GIF for Flash Movie conversion, one moment please..."));
  // After the export, panel 1 holds a single space and panel 2 is empty.
  EXPECT_EQ(editor.StatusText(1), " ");
  EXPECT_EQ(editor.StatusText(2), "");
  // The GIF keeps its name.
  EXPECT_EQ(editor.FileName(), gif);
}

TEST_F(SaveAsFlashTest, AnimationPlayingOnceGivesNoLoop) {
  // A single play gives an HTML page without looping.
  OpenAnimation(Recipe().Frames(2).Repeat(std::nullopt));
  ui.saveAnswers.push_back(PathOf("once.swf"));
  editor.DispatchCommand(cmdSaveAsFlash);
  ASSERT_EQ(ui.flashHtmls.size(), 1u);
  EXPECT_FALSE(ui.flashHtmls[0].loop);
}

TEST_F(SaveAsFlashTest, AnimationPlayingThreeTimesLoops) {
  // Any repeat count, here 2, gives a looping page.
  OpenAnimation(Recipe().Frames(2).Repeat(2));
  ui.saveAnswers.push_back(PathOf("thrice.swf"));
  editor.DispatchCommand(cmdSaveAsFlash);
  ASSERT_EQ(ui.flashHtmls.size(), 1u);
  EXPECT_TRUE(ui.flashHtmls[0].loop);
}

TEST_F(SaveAsFlashTest, CancelWritesNothingAndShowsNoHtml) {
  OpenAnimation(Recipe().Frames(2));
  // The empty answer is a cancel: nothing is written, the document stays unmodified and the panels
  // are reset.
  ui.saveAnswers.push_back("");
  editor.DispatchCommand(cmdSaveAsFlash);
  EXPECT_TRUE(ui.flashHtmls.empty());
  EXPECT_FALSE(editor.Modified());
  EXPECT_FALSE(QFileInfo::exists(PathOf("walk.swf")));
  EXPECT_EQ(editor.StatusText(1), " ");
  EXPECT_EQ(editor.StatusText(2), "");
}

TEST_F(SaveAsFlashTest, FailureIsReportedAndShowsNoHtml) {
  OpenAnimation(Recipe().Frames(2));
  // A folder that does not exist makes the write fail; this gives one error message and no HTML.
  ui.saveAnswers.push_back(PathOf("no/such/folder/movie.swf"));
  editor.DispatchCommand(cmdSaveAsFlash);
  EXPECT_TRUE(ui.flashHtmls.empty());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].icon, UserInterface::Icon::Error);
  EXPECT_EQ(editor.StatusText(2), "");
  // The window goes on: the export works once the place exists.
  ui.saveAnswers.push_back(PathOf("movie.swf"));
  editor.DispatchCommand(cmdSaveAsFlash);
  EXPECT_EQ(ui.flashHtmls.size(), 1u);
}

TEST_F(SaveAsFlashTest, OffsetFrameIsShownWhereThePreviewShowsIt) {
  // The second frame covers one pixel at 2, 1; the first stays around it.
  const QString gif = PathOf("offset.gif");
  {
    // Frame 1 covers the single pixel at 2, 1 and uses index 0 there.
    auto recipe = test::MakeAnimation(Recipe().Frames(2).Width(4).Height(3));
    recipe->Frames()[1].SetPlacement(2, 1, 1, 1);
    recipe->Frames()[1].Indices()[0] = 0;
    test::WriteGif(*recipe, gif);
  }
  ui.openAnswers.push_back(gif);
  editor.DispatchCommand(cmdOpen);
  ui.saveAnswers.push_back(PathOf("offset.swf"));
  editor.DispatchCommand(cmdSaveAsFlash);
  const test::SwfFile swf = Movie(PathOf("offset.swf"));
  const std::vector<test::SwfLosslessBitmap> bitmaps = test::LosslessBitmaps(swf);
  ASSERT_EQ(bitmaps.size(), 2u);
  // The second bitmap covers the whole 4x3 canvas, not frame 1's 1x1 area.
  EXPECT_EQ(bitmaps[1].width, 4);
  EXPECT_EQ(bitmaps[1].height, 3);
  // Both the covered pixel and a pixel outside frame 1 match the first frame's bitmap.
  EXPECT_EQ(bitmaps[1].ColorAt(2, 1), bitmaps[0].ColorAt(2, 1));
  EXPECT_EQ(bitmaps[1].ColorAt(0, 0), bitmaps[0].ColorAt(0, 0));
}

} // namespace
} // namespace avuz
