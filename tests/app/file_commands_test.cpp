/*
 * Tests the editor's file commands against a scripted user interface. It covers opening, saving
 * and Save As, and the save-changes question asked before New, Open and closing. It also covers
 * dropped files, status text and progress, the help, support and about commands, and the
 * shell-open helper with its error messages. Each test queues answers for the open, save and
 * question dialogs before dispatching a command. It then reads back what the interface recorded:
 * dialogs shown, messages, questions and URLs opened. The Edit helper sets a delay of 0.42 s,
 * which is stored as 42; finding 42 in the file later shows whether a save happened.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>

#include "animation_files.h"
#include "app_fixtures.h"
#include "command_table.h"
#include "gif/animation_edits.h"
#include "gif/gif_graphic_control.h"
#include "product_info.h"
#include "program_folder.h"
#include "shell_open.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using Answer = UserInterface::Answer;
using Icon = UserInterface::Icon;
using test::Recipe;
using test::ReadGif;

// The title of an untitled document: the application title followed by [UNTITLED].
constexpr char kUntitled[] = "Velmaro RED Avuzidar Version 7.5 - [UNTITLED]";

class FileCommandsTest : public test::EditorTest {
protected:
  // An edit that marks the document modified.
  void Edit() {
    // 0.42 seconds is stored as a delay of 42, the value the later tests look for in the frames
    // and in the saved file.
    editor.spinDelayChange(0.42);
    ASSERT_TRUE(editor.Modified());
  }
};

TEST_F(FileCommandsTest, StartsUntitledAndEmpty) {
  EXPECT_EQ(ApplicationTitle(), "Velmaro RED Avuzidar Version 7.5");
  EXPECT_EQ(editor.Title(), kUntitled);
  EXPECT_TRUE(editor.FileName().isEmpty());
  EXPECT_FALSE(editor.Modified());
  EXPECT_FALSE(editor.HasContent());
  EXPECT_TRUE(editor.Rows().empty());
  EXPECT_TRUE(editor.Controls().loopForever);
  EXPECT_FALSE(editor.Controls().imageTransparency);
  // Both the default play options and the new document's options include poDirectCanvas.
  EXPECT_TRUE(DefaultPlayOptions & poDirectCanvas);
  EXPECT_TRUE(editor.Document().PlayOptions() & poDirectCanvas);
}

TEST_F(FileCommandsTest, OpenFillsRowsTitleAndControls) {
  const QString path = OpenAnimation(Recipe().Frames(3).Width(5).Height(2).Delays({7, 50, 10}).Repeat(2));
  ASSERT_EQ(ui.openDialogs.size(), 1u);
  EXPECT_EQ(ui.openDialogs[0].filter, "GIF Image (*.gif);;All files (*)");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(editor.HasContent());
  EXPECT_FALSE(editor.Modified());
  EXPECT_EQ(editor.FileName(), path);
  EXPECT_EQ(editor.Title(), "Velmaro RED Avuzidar Version 7.5 - " + path);
  // LastFolder is the file's absolute folder with a trailing slash.
  EXPECT_EQ(editor.LastFolder(), QFileInfo(path).absolutePath() + '/');
  ASSERT_EQ(editor.Rows().size(), 3u);
  EXPECT_EQ(editor.Rows()[0].caption, "Frame 1 - walk.gif");
  EXPECT_EQ(editor.Rows()[2].caption, "Frame 3 - walk.gif");
  EXPECT_EQ(editor.Rows()[1].sizeText, "5 x 2");
  // Opening selects only the first row.
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  // A stored delay of 7 reads as 0.07 seconds.
  EXPECT_DOUBLE_EQ(editor.Controls().delaySeconds, 0.07);
  EXPECT_EQ(editor.PreviewCaption(), "Preview - Frame 1");
  EXPECT_EQ(editor.StillImage().size(), QSize(5, 2));
  // A stored 2 plays three times.
  EXPECT_FALSE(editor.Controls().loopForever);
  EXPECT_EQ(editor.Controls().playTimes, 3);
}

TEST_F(FileCommandsTest, LoopControlsShowWhatTheFileHolds) {
  OpenAnimation(Recipe().Repeat(std::nullopt));
  // Without a stored repeat count, loopForever is off and the animation plays once.
  EXPECT_FALSE(editor.Controls().loopForever);
  EXPECT_EQ(editor.Controls().playTimes, 1);
  OpenAnimation(Recipe().Repeat(0));
  // A stored count of 0 means loop forever.
  EXPECT_TRUE(editor.Controls().loopForever);
  // Opening never rewrites the count, however large.
  OpenAnimation(Recipe().Repeat(65535));
  // The control shows 65536, one past the 16-bit maximum, while the document still stores 65535.
  EXPECT_EQ(editor.Controls().playTimes, 65536);
  EXPECT_EQ(test::StoredRepeatCount(editor.Document()), 65535);
}

TEST_F(FileCommandsTest, OpeningATransparentFileTicksTheBoxWithoutRewritingFrames) {
  OpenAnimation(Recipe().Frames(3).Transparent({1}).Disposal(dcKeep));
  EXPECT_TRUE(editor.Controls().imageTransparency);
  EXPECT_TRUE(editor.DocumentTransparent());
  EXPECT_FALSE(editor.Modified());
  const TGIFImage& document = editor.Document();
  // Only frame 1 is transparent, yet the box is ticked. Frame 0's control block stays as it was
  // read.
  EXPECT_FALSE(document.Frames()[0].ControlBlock()->Transparent());
  EXPECT_TRUE(document.Frames()[1].ControlBlock()->Transparent());
  EXPECT_EQ(document.Frames()[0].ControlBlock()->Disposal(), dcKeep);
}

TEST_F(FileCommandsTest, AMissingFileChangesNothing) {
  OpenAnimation(Recipe().Frames(2));
  const QString missing = PathOf("gone.gif");
  ui.openAnswers.push_back(missing);
  editor.DispatchCommand(cmdOpen);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].icon, Icon::Error);
  EXPECT_EQ(ui.messages[0].caption, "File Not Found");
  EXPECT_EQ(ui.messages[0].text, "The following file could not be found:\n\n" + missing);
  // The open document and its rows stay as they were.
  EXPECT_EQ(editor.FileName(), PathOf("walk.gif"));
  EXPECT_EQ(editor.Rows().size(), 2u);
}

// A file cut inside its pixel data opens with what could be read, and the
// document's facts say why the picture may look cut until it is saved.
TEST_F(FileCommandsTest, AFileCutInItsPixelsOpensWithAWarning) {
  const QString whole = OpenAnimation(Recipe().Frames(1).Width(64).Height(64));
  EXPECT_FALSE(editor.DocumentFacts().contains("warnings"));
  const QByteArray bytes = test::FileBytes(whole);
  const QString cut = PathOf("cut.gif");
  QFile file(cut);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Drops the last 20 bytes of the single 64x64 frame's file, which cuts into the end of its data.
  file.write(bytes.left(bytes.size() - 20));
  file.close();
  ui.openAnswers.push_back(cut);
  editor.DispatchCommand(cmdOpen);
  // No message box is shown: the warning shows only in the document facts and in ReadWarnings.
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(editor.FileName(), cut);
  EXPECT_EQ(editor.Document().Frames().Count(), 1);
  EXPECT_TRUE(editor.DocumentFacts().endsWith(", read with warnings")) << editor.DocumentFacts().toStdString();
  EXPECT_TRUE(editor.ReadWarnings().contains("Premature end of data"));
  // Saving over the cut file writes a complete one, so the warning goes away.
  editor.DispatchCommand(cmdSave);
  EXPECT_FALSE(editor.DocumentFacts().contains("warnings")) << "the file saved holds no fault";
  ui.openAnswers.push_back(cut);
  editor.DispatchCommand(cmdOpen);
  ui.openAnswers.push_back(whole);
  editor.DispatchCommand(cmdOpen);
  EXPECT_FALSE(editor.DocumentFacts().contains("warnings")) << "a sound file clears the warning";
}

TEST_F(FileCommandsTest, ARecentFileThatIsGoneLeavesTheListWithoutAQuestion) {
  const QString gone = OpenAnimation(Recipe().Frames(2), "gone.gif");
  OpenAnimation(Recipe().Frames(3), "kept.gif");
  editor.spinDelayChange(0.5);
  ASSERT_TRUE(QFile::remove(gone));

  // Opens the deleted file by its absolute path, as the recent list holds it.
  editor.OpenRecentFile(QFileInfo(gone).absoluteFilePath());
  EXPECT_TRUE(ui.questions.empty()) << "nothing to save changes for";
  EXPECT_EQ(ui.MessageTexts(), QStringList{"The following file could not be found:\n\n" + QFileInfo(gone).absoluteFilePath()});
  EXPECT_FALSE(editor.RecentFiles().contains(QFileInfo(gone).absoluteFilePath()));
  EXPECT_EQ(editor.Rows().size(), 3u);
  // The current document stays, with its edit still unsaved.
  EXPECT_TRUE(editor.Modified());
}

TEST_F(FileCommandsTest, OpenAndInsertFrameStartBesideAFileOpenedFromTheRecentList) {
  const QDir elsewhere(PathOf("elsewhere"));
  ASSERT_TRUE(elsewhere.mkpath("."));
  const QString recent = OpenAnimation(Recipe().Frames(2), "elsewhere/recent.gif");
  OpenAnimation(Recipe().Frames(3), "other.gif");
  editor.OpenRecentFile(QFileInfo(recent).absoluteFilePath());
  ASSERT_EQ(editor.FileName(), QFileInfo(recent).absoluteFilePath());
  // Both cancelled.
  ui.openNamesAnswers.push_back({});
  editor.DispatchCommand(cmdInsertFrame);
  ui.openAnswers.push_back({});
  editor.DispatchCommand(cmdOpen);
  // Four dialogs in all: two from the OpenAnimation calls, then Insert Frame's and Open's.
  ASSERT_EQ(ui.openDialogs.size(), 4u);
  // Both later dialogs start in the recent file's folder, not in the folder of the file opened
  // before it.
  for (std::size_t i = 2; i < 4; ++i)
    EXPECT_EQ(QDir(ui.openDialogs[i].folder).absolutePath(), elsewhere.absolutePath())
        << ui.openDialogs[i].title.toStdString();
}

TEST_F(FileCommandsTest, AFailedReadKeepsTheOpenDocument) {
  const QString good = OpenAnimation(Recipe().Frames(3));
  Edit();
  const QString broken = PathOf("broken.gif");
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QByteArray bytes = test::FileBytes(good);
  // Keeps only half the bytes, so the reader fails before the end of the data.
  file.write(bytes.left(bytes.size() / 2));
  file.close();

  // Answers No to the save question, so the edit stays unsaved.
  ui.questionAnswers.push_back(Answer::No);
  ui.openAnswers.push_back(broken);
  editor.DispatchCommand(cmdOpen);
  // One box with both texts and the reader's reason.
  EXPECT_EQ(ui.MessageTexts(),
            QStringList("Error loading " + broken +
                        "! RED Avuzidar does not support the file type or it is a corrupted file.\n\n"
                        "Error Loading Image:\n\n" + broken));
  EXPECT_EQ(ui.messages[0].icon, Icon::Error);
  EXPECT_EQ(ui.messages[0].detail, "Premature end of data");
  // One beep goes with the failure message.
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(editor.FileName(), good);
  EXPECT_EQ(editor.Document().Frames().Count(), 3);
  EXPECT_EQ(editor.Rows().size(), 3u);
  // The edited delay of 42 survives the failed open.
  EXPECT_EQ(editor.Document().Frames()[0].ControlBlock()->Delay(), 42);
  // The edit is still there and still unsaved: closing must ask.
  EXPECT_TRUE(editor.Modified());
  EXPECT_TRUE(editor.CommandEnabled(cmdUndo));
}

TEST_F(FileCommandsTest, EmptyFramesGetRowsToo) {
  // On a screen of no size a frame of no size has no pixels: the first
  // frame here is empty, with a delay of 5; the second has one pixel.
  const auto bytes = test::GifBytes()
                         .Header(0, 0)
                         .Raw({0x21, 0xF9, 4, 0, 5, 0, 0, 0})
                         .Raw({0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0x2C, 0})
                         .TinyImage(1)
                         .Trailer()
                         .Bytes();
  // These bytes are written straight to the file, not through WriteGif.
  const QString path = PathOf("holes.gif");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  file.close();
  ui.openAnswers.push_back(path);
  editor.DispatchCommand(cmdOpen);
  ASSERT_EQ(editor.Document().Frames().Count(), 2);
  ASSERT_TRUE(editor.Document().Frames()[0].IsEmpty());
  ASSERT_EQ(editor.Rows().size(), 2u);
  // The empty frame still gets a row, sized 0 x 0.
  EXPECT_EQ(editor.Rows()[0].sizeText, "0 x 0");
  EXPECT_EQ(editor.Rows()[1].caption, "Frame 2 - holes.gif");
  // The first frame is selected and it is empty, so there is no still picture.
  EXPECT_TRUE(editor.StillImage().isNull());
  // The empty frame's delay of 5 reads as 0.05 seconds.
  EXPECT_DOUBLE_EQ(editor.Controls().delaySeconds, 0.05);
  // Row and frame positions agree: removing row 0 removes the empty frame.
  editor.DispatchCommand(cmdRemoveFrame);
  ASSERT_EQ(editor.Document().Frames().Count(), 1);
  EXPECT_FALSE(editor.Document().Frames()[0].IsEmpty());
}

TEST_F(FileCommandsTest, SaveWritesNormalisedFileAndSelectsTheFirstRow) {
  const QString path = OpenAnimation(Recipe().Frames(3).Repeat(std::nullopt));
  // With rows 1 and 2 selected, the delay change applies to those frames only.
  Select({1, 2});
  editor.spinDelayChange(0.5);
  editor.optLoopForeverClick(false);
  editor.spinPlayTimesChange(4);
  editor.DispatchCommand(cmdSave);
  // A document that has a file name saves without a dialog.
  EXPECT_TRUE(ui.saveDialogs.empty());
  EXPECT_FALSE(editor.Modified());
  // Saving moves the selection back to the first row.
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});

  auto saved = ReadGif(path);
  ASSERT_EQ(saved->Frames().Count(), 3);
  // Frame 0 keeps its delay of 10, and the selected frames 1 and 2 get 50.
  EXPECT_EQ(saved->Frames()[0].ControlBlock()->Delay(), 10);
  EXPECT_EQ(saved->Frames()[1].ControlBlock()->Delay(), 50);
  EXPECT_EQ(saved->Frames()[2].ControlBlock()->Delay(), 50);
  // Four plays are stored as a repeat count of 3, and GetLoopCount reads them back as 4.
  EXPECT_EQ(test::StoredRepeatCount(*saved), 3);
  EXPECT_EQ(GetLoopCount(*saved), 4);
}

// The file is written on another thread from a copy: the bar still moves,
// and the document still holds the flags written, as when it saved itself.
TEST_F(FileCommandsTest, SaveShowsProgressAndLeavesTheDocumentAsWritten) {
  TGIFImage image;
  image.GlobalMap().Append(RGB(0, 0, 0));
  image.GlobalMap().Append(RGB(255, 255, 255));
  test::AddFrame(image, 0, 0, 2, 3, {0, 1, 1, 0, 0, 1}, 2).SetInterlaced(true);
  test::AddFrame(image, 0, 0, 2, 3, {1, 1, 0, 0, 1, 0}).SetInterlaced(true);
  const QString path = PathOf("interlaced.gif");
  test::WriteGif(image, path);
  // Written so only by a file from elsewhere: a frame with its own table
  // is written in plain row order.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  // Finds the first 0x2C byte, the GIF image separator, to reach the first frame's descriptor.
  const qsizetype descriptor = bytes.indexOf(char(0x2C));
  ASSERT_GT(descriptor, 0);
  // Byte 9 of the descriptor is its packed field, and 0x40 is the interlace flag there.
  bytes[descriptor + 9] = char(bytes[descriptor + 9] | 0x40);
  file.seek(0);
  file.write(bytes);
  file.close();
  ui.openAnswers.push_back(path);
  editor.DispatchCommand(cmdOpen);
  ASSERT_TRUE(editor.Document().Frames()[0].Interlaced());
  // An edit gives Save something to write.
  Edit();

  std::vector<std::pair<bool, int>> seen;
  QObject::connect(&editor, &TAnimationEditor::statusChanged,
                   [&] { seen.emplace_back(editor.ProgressVisible(), editor.ProgressPercent()); });
  editor.DispatchCommand(cmdSave);
  EXPECT_TRUE(ui.messages.empty()) << ui.MessageTexts().join(" ").toStdString();
  // While visible, the bar reaches 100 exactly once.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), std::make_pair(true, 100)), 1);
  ASSERT_FALSE(seen.empty());
  // The last update hides the bar and resets it to 0.
  EXPECT_EQ(seen.back(), std::make_pair(false, 0));
  // The document now matches what was written: frame 0 is no longer interlaced and frame 1 still
  // is. The file read back agrees for frame 0.
  EXPECT_FALSE(editor.Document().Frames()[0].Interlaced());
  EXPECT_TRUE(editor.Document().Frames()[1].Interlaced());
  EXPECT_FALSE(ReadGif(path)->Frames()[0].Interlaced());
}

TEST_F(FileCommandsTest, SaveAsAsksForANameAndRetitles) {
  OpenAnimation(Recipe().Frames(2));
  const QString copy = PathOf("copy.gif");
  ui.saveAnswers.push_back(copy);
  editor.DispatchCommand(cmdSaveAs);
  ASSERT_EQ(ui.saveDialogs.size(), 1u);
  EXPECT_EQ(ui.saveDialogs[0].filter, "Gif Files (*.gif)");
  // The save dialog adds gif when the user types no extension.
  EXPECT_EQ(ui.saveDialogs[0].defaultSuffix, "gif");
  EXPECT_EQ(editor.FileName(), copy);
  EXPECT_EQ(editor.Title(), "Velmaro RED Avuzidar Version 7.5 - " + copy);
  EXPECT_EQ(ReadGif(copy)->Frames().Count(), 2);

  // Cancelling the dialog writes nothing and keeps the name.
  ui.saveAnswers.push_back("");
  editor.DispatchCommand(cmdSaveAs);
  // Cancelling leaves the file name as it was.
  EXPECT_EQ(editor.FileName(), copy);
}

TEST_F(FileCommandsTest, NamesAsLongAsTheSystemAllowsSaveAndExport) {
  OpenAnimation(Recipe().Frames(2));
  // 255 bytes each: the longest name a folder takes.
  const QString longest[] = {QString(251, 'a') + ".gif", QString(83, QChar(0x65E5)) + QChar(0xE9) + ".gif"};
  for (const QString& name : longest) {
    ASSERT_EQ(QFile::encodeName(name).size(), 255);
    ui.saveAnswers.push_back(PathOf(name));
    editor.DispatchCommand(cmdSaveAs);
    EXPECT_TRUE(ui.messages.empty()) << ui.MessageTexts().join(" ").toStdString();
    EXPECT_EQ(editor.FileName(), PathOf(name));
    EXPECT_EQ(ReadGif(PathOf(name))->Frames().Count(), 2);

    // Swaps .gif for .swf, so the name keeps its length of 255 bytes.
    const QString movie = name.chopped(4) + ".swf";
    ui.saveAnswers.push_back(PathOf(movie));
    editor.DispatchCommand(cmdSaveAsFlash);
    EXPECT_TRUE(ui.messages.empty()) << ui.MessageTexts().join(" ").toStdString();
    EXPECT_TRUE(QFileInfo(PathOf(movie)).size() > 0);
  }
  // Only the files asked for, no leftovers beside them.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST_F(FileCommandsTest, AFailedSaveKeepsTheOldFileAndTheState) {
  const QString path = OpenAnimation(Recipe().Frames(2));
  const QByteArray before = test::FileBytes(path);
  Edit();
  const QString folderPath = PathOf("folder.gif");
  // A folder with the target's name makes the write fail.
  ASSERT_TRUE(QDir().mkdir(folderPath));
  ui.saveAnswers.push_back(folderPath);
  editor.DispatchCommand(cmdSaveAs);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].icon, Icon::Error);
  EXPECT_TRUE(editor.Modified());
  EXPECT_EQ(editor.FileName(), path);
  EXPECT_TRUE(QFileInfo(folderPath).isDir());
  EXPECT_EQ(test::FileBytes(path), before);
  // No temporary or partial file is left beside the original.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"walk.gif"}));
}

TEST_F(FileCommandsTest, SaveAnimationFileReportsFailures) {
  auto image = test::MakeAnimation(Recipe().Frames(2));
  const QString target = PathOf("out.gif");
  // With the flags true, false the call returns false and shows one error message. With true, true
  // it writes the file. With false, false it returns true and adds no message.
  EXPECT_FALSE(SaveAnimationFile(ui, *image, target, true, false, 0));
  EXPECT_EQ(ui.MessageTexts(), QStringList("Error saving file! Unable to save " + target + " to disk."));
  EXPECT_TRUE(SaveAnimationFile(ui, *image, target, true, true, 0));
  EXPECT_EQ(ReadGif(target)->Frames().Count(), 2);
  EXPECT_TRUE(SaveAnimationFile(ui, *image, target, false, false, 0));
  EXPECT_EQ(ui.messages.size(), 1u);
}

// The save question, asked by every action that would drop the document.
struct ConfirmCase {
  const char* name;
  Answer answer;
  // Whether the action goes ahead after the answer.
  bool proceeds;
  // Whether the file on disk holds the edit afterwards.
  bool saved;
};

class ConfirmSaveChangesTest : public FileCommandsTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmSaveChangesTest, New) {
  const ConfirmCase& c = GetParam();
  const QString path = OpenAnimation(Recipe().Frames(2));
  Edit();
  ui.questionAnswers.push_back(c.answer);
  editor.DispatchCommand(cmdNew);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].caption, "Confirm");
  // The question names the file without its folder and puts a space before the question mark.
  EXPECT_EQ(ui.questions[0].text, "Would you like to save the changes to walk.gif ?");
  EXPECT_EQ(editor.Rows().empty(), c.proceeds);
  EXPECT_EQ(editor.Title() == kUntitled, c.proceeds);
  // A delay of 42 in the file shows that Yes saved before New went ahead.
  EXPECT_EQ(ReadGif(path)->Frames()[0].ControlBlock()->Delay() == 42, c.saved);
}

TEST_P(ConfirmSaveChangesTest, Open) {
  const ConfirmCase& c = GetParam();
  const QString first = OpenAnimation(Recipe().Frames(2));
  Edit();
  const QString second = PathOf("second.gif");
  test::WriteGif(*test::MakeAnimation(Recipe().Frames(4)), second);
  ui.questionAnswers.push_back(c.answer);
  // The open dialog is reached only when the answer lets Open proceed, so only then is a path
  // queued.
  if (c.proceeds)
    ui.openAnswers.push_back(second);
  editor.DispatchCommand(cmdOpen);
  EXPECT_EQ(editor.FileName(), c.proceeds ? second : first);
  // After Yes or No the new document is unmodified. After Cancel the edit remains.
  EXPECT_EQ(editor.Modified(), !c.proceeds);
  EXPECT_EQ(ReadGif(first)->Frames()[0].ControlBlock()->Delay() == 42, c.saved);
}

TEST_P(ConfirmSaveChangesTest, Close) {
  const ConfirmCase& c = GetParam();
  const QString path = OpenAnimation(Recipe().Frames(2));
  Edit();
  ui.questionAnswers.push_back(c.answer);
  // CloseQuery returns whether the window may close.
  EXPECT_EQ(editor.CloseQuery(), c.proceeds);
  EXPECT_EQ(ReadGif(path)->Frames()[0].ControlBlock()->Delay() == 42, c.saved);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConfirmSaveChangesTest,
                         ::testing::Values(ConfirmCase{"Yes", Answer::Yes, true, true},
                                           ConfirmCase{"No", Answer::No, true, false},
                                           ConfirmCase{"Cancel", Answer::Cancel, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCommandsTest, AFailedSaveOnYesAbandonsTheAction) {
  const QString path = OpenAnimation(Recipe().Frames(2));
  Edit();
  // Putting a folder in the file's place makes the save on Yes fail.
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QDir().mkdir(path));
  ui.questionAnswers.push_back(Answer::Yes);
  editor.DispatchCommand(cmdNew);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].icon, Icon::Error);
  // The failed save stops New, so the rows and the modified state remain.
  EXPECT_EQ(editor.Rows().size(), 2u);
  EXPECT_TRUE(editor.Modified());
  ui.questionAnswers.push_back(Answer::Yes);
  // Closing is refused in the same way.
  EXPECT_FALSE(editor.CloseQuery());
}

TEST_F(FileCommandsTest, NoQuestionWithoutChanges) {
  OpenAnimation(Recipe().Frames(2));
  editor.DispatchCommand(cmdNew);
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(editor.Title(), kUntitled);
  EXPECT_FALSE(editor.HasContent());
  // New clears the still picture and leaves the document with no frames.
  EXPECT_TRUE(editor.StillImage().isNull());
  EXPECT_EQ(editor.Document().Frames().Count(), 0);
  EXPECT_TRUE(editor.CloseQuery());
}

TEST_F(FileCommandsTest, CancellingTheQuestionKeepsOpenAndCloseFromHappening) {
  const QString first = OpenAnimation(Recipe().Frames(2));
  Edit();
  ui.questionAnswers.push_back(Answer::Cancel);
  editor.DispatchCommand(cmdOpen);
  // Only OpenAnimation's dialog was shown: Cancel stopped Open before its dialog.
  EXPECT_TRUE(ui.openDialogs.size() == 1u);
  EXPECT_EQ(editor.FileName(), first);
  ui.questionAnswers.push_back(Answer::Cancel);
  EXPECT_FALSE(editor.CloseQuery());
  EXPECT_TRUE(editor.Modified());
}

TEST_F(FileCommandsTest, ExitAsksTheWindowToClose) {
  int requests = 0;
  QObject::connect(&editor, &TAnimationEditor::closeRequested, [&] { ++requests; });
  // Exit only emits closeRequested, once; closing is left to the window.
  editor.DispatchCommand(cmdExit);
  EXPECT_EQ(requests, 1);
}

TEST_F(FileCommandsTest, DroppedFilesOpenTheFirstGifAfterTheTimer) {
  const QString second = PathOf("second.GIF");
  test::WriteGif(*test::MakeAnimation(Recipe().Frames(4)), second);
  // The first file ending in gif is picked, in either letter case. notes.txt is passed over and
  // third.gif is not used.
  editor.FilesDropped({PathOf("notes.txt"), second, PathOf("third.gif")});
  EXPECT_EQ(editor.PendingDropFile(), second);
  EXPECT_TRUE(editor.DelayedFileOpenTimer().isActive());
  EXPECT_EQ(editor.DelayedFileOpenTimer().interval(), 250);
  // Nothing opens until the timer fires.
  EXPECT_TRUE(editor.Rows().empty());
  ASSERT_TRUE(test::PumpUntil([&] { return !editor.Rows().empty(); }));
  EXPECT_FALSE(editor.DelayedFileOpenTimer().isActive());
  EXPECT_EQ(editor.FileName(), second);
  EXPECT_EQ(editor.Rows().size(), 4u);
  EXPECT_FALSE(editor.Modified());
}

TEST_F(FileCommandsTest, DroppingNoGifDoesNothing) {
  // A file named gif, with no extension, does not count.
  editor.FilesDropped({PathOf("a.bmp"), PathOf("b.png"), PathOf("gif")});
  EXPECT_FALSE(editor.DelayedFileOpenTimer().isActive());
  EXPECT_TRUE(editor.PendingDropFile().isEmpty());
}

TEST_F(FileCommandsTest, ADroppedFileAsksAboutChangesFirst) {
  OpenAnimation(Recipe().Frames(2));
  Edit();
  const QString dropped = PathOf("dropped.gif");
  test::WriteGif(*test::MakeAnimation(Recipe().Frames(5)), dropped);
  editor.FilesDropped({dropped});
  ui.questionAnswers.push_back(Answer::Cancel);
  // Calls the timer's handler directly instead of waiting for it.
  editor.timerDelayedFileOpenTimer();
  // Cancel keeps the current two-frame document.
  EXPECT_EQ(editor.Rows().size(), 2u);
  editor.FilesDropped({dropped});
  ui.questionAnswers.push_back(Answer::No);
  editor.timerDelayedFileOpenTimer();
  // After No the dropped file opens and replaces the edited document unmodified.
  EXPECT_EQ(editor.Rows().size(), 5u);
  EXPECT_FALSE(editor.Modified());
}

TEST_F(FileCommandsTest, StatusTextAndProgress) {
  editor.SetStatusText("one", 1);
  // Indices 3 and -1 change nothing, and index 0 stays empty.
  editor.SetStatusText("ignored", 3);
  editor.SetStatusText("ignored", -1);
  EXPECT_EQ(editor.StatusText(1), "one");
  EXPECT_EQ(editor.StatusText(0), "");

  std::vector<std::pair<bool, int>> seen;
  QObject::connect(&editor, &TAnimationEditor::statusChanged,
                   [&] { seen.emplace_back(editor.ProgressVisible(), editor.ProgressPercent()); });
  OpenAnimation(Recipe().Frames(4));
  // Loading shows the bar from 0 and hides it at the end.
  ASSERT_GE(seen.size(), 2u);
  // The first update shows the bar at 0.
  EXPECT_EQ(seen.front(), std::make_pair(true, 0));
  EXPECT_EQ(seen.back(), std::make_pair(false, 0));
  EXPECT_FALSE(editor.ProgressVisible());
  // Starting and running show the bar, and ending hides it.
  editor.ShowProgress(TProgressStage::psStarting, 0);
  editor.ShowProgress(TProgressStage::psRunning, 60);
  EXPECT_TRUE(editor.ProgressVisible());
  EXPECT_EQ(editor.ProgressPercent(), 60);
  editor.ShowProgress(TProgressStage::psEnding, 100);
  EXPECT_FALSE(editor.ProgressVisible());
}

TEST_F(FileCommandsTest, HelpSupportAndAbout) {
  editor.DispatchCommand(cmdAbout);
  EXPECT_EQ(ui.aboutBoxes, 1);
  editor.DispatchCommand(cmdSupport);
  ASSERT_EQ(ui.opened.size(), 1u);
  EXPECT_EQ(ui.opened[0].scheme(), "https");
  editor.DispatchCommand(cmdHelpContents);
  // Help opens the help file when it exists. Otherwise the message depends on whether its folder
  // exists.
  if (QFileInfo::exists(HelpFilePath())) {
    ASSERT_EQ(ui.opened.size(), 2u);
    EXPECT_EQ(ui.opened[1].toLocalFile(), HelpFilePath());
  } else {
    const int code = QFileInfo(QFileInfo(HelpFilePath()).absolutePath()).isDir() ? kShellFileNotFound : kShellPathNotFound;
    EXPECT_EQ(ui.MessageTexts(), QStringList("Unable to execute file:\n\n" + ShellErrorMessage(code)));
  }
}

struct ShellCase {
  const char* name;
  int code;
  const char* message;
};

TEST(ShellOpenFile, MessagesForCodes) {
  const ShellCase cases[] = {
      {"OutOfMemory", 0, "The operating system is out of memory or resources."},
      {"FileNotFound", 2, "The specified file was not found."},
      {"PathNotFound", 3, "The specified path was not found."},
      {"Denied", 5, "The operating system denied access to the specified file."},
      {"NoMemory", 8, "There was not enough memory to complete the operation."},
      {"BadExe", 11, "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)."},
      {"Sharing", 26, "A sharing violation occurred."},
      {"Association", 27, "The filename association is incomplete or invalid."},
      {"DdeTimeout", 28, "The DDE transaction could not be completed because the request timed out."},
      {"DdeFailed", 29, "The DDE transaction failed."},
      {"DdeBusy", 30, "The DDE transaction could not be completed because other DDE transactions were being processed."},
      {"NoApplication", 31, "There is no application associated with the given filename extension."},
      {"NoLibrary", 32, "The specified dynamic-link library was not found."},
      {"Other", 17, "An unknown error occurred when trying to load file in associated application."},
  };
  for (const ShellCase& c : cases)
    EXPECT_EQ(ShellErrorMessage(c.code), c.message) << c.name;
}

// Shows how ShellOpenFile turns the scripted desktop's outcome and the file's existence into a
// shell code and a message.
TEST(ShellOpenFile, MapsWhatTheDesktopReports) {
  QTemporaryDir dir;
  test::ScriptedUserInterface ui;
  const QString file = dir.filePath("guide.html");
  QFile(file).open(QIODevice::WriteOnly);

  EXPECT_EQ(ShellOpenFile(ui, file), kShellOpenSucceeded);
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(ui.opened.size(), 1u);
  EXPECT_EQ(ui.opened[0].toLocalFile(), file);

  // With desktopOpens false the desktop refuses to open, which is reported as no association.
  ui.desktopOpens = false;
  EXPECT_EQ(ShellOpenFile(ui, file), kShellNoAssociation);
  ui.desktopOpens = true;
  EXPECT_EQ(ShellOpenFile(ui, dir.filePath("missing.html")), kShellFileNotFound);
  // A missing file and a missing folder give different codes.
  EXPECT_EQ(ShellOpenFile(ui, dir.filePath("no/such/folder/x.html")), kShellPathNotFound);
  // Three failures give three messages. Only the successful call and the refused call reached the
  // desktop.
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[0].caption, "Error");
  EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
  EXPECT_EQ(ui.messages[0].text,
            "Unable to execute file:\n\nThere is no application associated with the given filename extension.");
  EXPECT_EQ(ui.messages[2].text, "Unable to execute file:\n\nThe specified path was not found.");
  EXPECT_EQ(ui.opened.size(), 2u);
  // Each says which file it was.
  EXPECT_EQ(ui.messages[0].detail, file);
  EXPECT_EQ(ui.messages[1].detail, dir.filePath("missing.html"));
  EXPECT_EQ(ui.messages[2].detail, dir.filePath("no/such/folder/x.html"));
}

TEST(ShellOpenFile, AWebPageWithoutABrowserIsNamedInTheError) {
  test::ScriptedUserInterface ui;
  ui.desktopOpens = false;
  const QString page = "https://www.example.org/support/";
  // A URL is still handed to the desktop, and the error then names the URL.
  EXPECT_EQ(ShellOpenFile(ui, page), kShellNoAssociation);
  ASSERT_EQ(ui.opened.size(), 1u);
  EXPECT_EQ(ui.opened[0], QUrl(page));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].detail, page);
}

TEST(ShellOpenFile, RefusesLongPaths) {
  test::ScriptedUserInterface ui;
  // 256 characters, past the limit the message states.
  const QString path = "/" + QString(255, 'a');
  ASSERT_EQ(path.length(), 256);
  EXPECT_EQ(ShellOpenFile(ui, path), kShellFileNotFound);
  EXPECT_TRUE(ui.opened.empty());
  // Two messages: the path-length notice, then the usual file-not-found one. The desktop is never
  // asked.
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].icon, Icon::Information);
  EXPECT_EQ(ui.messages[0].text,
            "The path to the file is too long, please ensure the path is less than 255 characters.");
  EXPECT_EQ(ui.messages[1].text, "Unable to execute file:\n\nThe specified file was not found.");
}

} // namespace
} // namespace avuz
