// Import AVI (command 107): the open dialog, the size limit, the progress
// window and Cancel, and the replacement of the document as one undoable step.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "command_table.h"
#include "gif/animation_edits.h"
#include "gif/gif_graphic_control.h"
#include "support/avi_fixtures.h"

namespace avuz {
namespace {

using test::AviRecipe;
using test::Recipe;

// Writes small AVI clips into the test folder and imports them through the Import AVI command,
// answering its open dialog through the scripted interface.
class AviImportTest : public test::EditorTest {
protected:
  // A 15 frames per second clip of five frames.
  QString WriteClip(const QString& name = "clip.avi", int frames = 5) {
    AviRecipe recipe;
    recipe.frames = frames;
    recipe.rate = 15;
    const QString path = PathOf(name);
    test::WriteTestAvi(QFile::encodeName(path).toStdString(), recipe);
    return path;
  }
  void Import(const QString& path) {
    ui.openAnswers.push_back(path);
    editor.DispatchCommand(cmdImportAvi);
  }
  // Temporary GIFs are found by their "~GA" prefix, so comparing lists taken before and after
  // shows whether an import left any behind.
  QStringList TemporaryGifs() const { return QDir(QDir::tempPath()).entryList({"~GA*"}, QDir::Files); }
  // The temporary folder of this test alone: tests running beside it in
  // other processes make and remove temporary GIFs of their own.
  struct PrivateTemporaryFolder {
    QTemporaryDir folder;
    // Members are initialised in declaration order, so the folder exists and the old TMPDIR is
    // saved before the constructor body replaces it; the destructor restores the old value, or
    // unsets it if there was none.
    const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray before = qgetenv("TMPDIR");
    PrivateTemporaryFolder() { qputenv("TMPDIR", QFile::encodeName(folder.path())); }
    ~PrivateTemporaryFolder() { wasSet ? qputenv("TMPDIR", before) : qunsetenv("TMPDIR"); }
  };
  // The document is still walk.gif's three frames.
  void ExpectWalkGifOpen() {
    EXPECT_EQ(editor.Document().Frames().Count(), 3);
    EXPECT_EQ(editor.Rows().size(), 3u);
    EXPECT_EQ(QFileInfo(editor.FileName()).fileName(), "walk.gif");
    EXPECT_EQ(ui.openProgressWindows, 0);
  }
};

TEST_F(AviImportTest, VideoBecomesAnUntitledModifiedAnimation) {
  // Larger than the clip: the import shows and saves the clip's size.
  OpenAnimation(Recipe().Frames(3).Width(64).Height(48));
  const QString clip = WriteClip();
  const PrivateTemporaryFolder temporary;
  const QStringList temporaryBefore = TemporaryGifs();
  // Confirms that QDir::tempPath follows TMPDIR, so the temporary GIF check looks only at this
  // test's folder.
  ASSERT_EQ(QDir::tempPath(), temporary.folder.path());
  Import(clip);

  EXPECT_TRUE(ui.messages.empty()) << ui.MessageTexts().join("; ").toStdString();
  ASSERT_FALSE(ui.openDialogs.empty());
  EXPECT_EQ(ui.openDialogs.back().filter, "AVI Animations (*.avi)");
  TGIFImage& document = editor.Document();
  ASSERT_EQ(document.Frames().Count(), 5);
  EXPECT_EQ(editor.Rows().size(), 5u);
  EXPECT_EQ(document.Width(), 32);
  EXPECT_EQ(document.Height(), 24);
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(document.Frames()[i].ControlBlock(), nullptr);
    // At 15 frames per second a frame lasts 100 / 15 = 6.67 hundredths of a second, which appears
    // here as a delay of 7.
    EXPECT_EQ(document.Frames()[i].ControlBlock()->Delay(), 7);
  }
  EXPECT_EQ(GetLoopCount(document), 0);
  EXPECT_TRUE(editor.Controls().loopForever);
  // The web-safe colours of the clip come through exactly.
  const Bitmap source = test::AviSourcePicture(AviRecipe{}, 2);
  TGIFSubImage& third = document.Frames()[2];
  EXPECT_EQ(third.EffectiveMap().ColorAt(third.PixelAt(30, 20)), source.Pixel(30, 20));

  EXPECT_EQ(editor.Title(), "Velmaro RED Avuzidar Version 7.5 - [UNTITLED]");
  EXPECT_TRUE(editor.FileName().isEmpty());
  EXPECT_TRUE(editor.Modified());
  EXPECT_EQ(editor.StatusText(2), "");
  // Exactly one progress window was shown, and none is still open.
  EXPECT_EQ(ui.progressWindows, 1);
  EXPECT_EQ(ui.openProgressWindows, 0);
  ASSERT_FALSE(ui.progressTexts.empty());
  EXPECT_EQ(ui.progressTexts.front(), "Preparing clip.avi for AVI to GIF import...");
  EXPECT_TRUE(ui.progressTexts.contains("Creating GIF frame 4..."));
  EXPECT_EQ(TemporaryGifs(), temporaryBefore);

  // Undo must bring back walk.gif whole: its frames, its 64-pixel width, its name and its
  // unmodified state; Redo restores the untitled five-frame import.
  EXPECT_EQ(editor.CommandCaption(cmdUndo), "&Undo Import AVI");
  editor.DispatchCommand(cmdUndo);
  ExpectWalkGifOpen();
  EXPECT_EQ(editor.Document().Width(), 64);
  EXPECT_TRUE(editor.Title().endsWith("walk.gif"));
  EXPECT_FALSE(editor.Modified());
  editor.DispatchCommand(cmdRedo);
  EXPECT_EQ(editor.Document().Frames().Count(), 5);
  EXPECT_TRUE(editor.FileName().isEmpty());
}

// With nothing open beforehand, undoing the import returns to an editor with no frames, in which
// Save is not enabled.
TEST_F(AviImportTest, UndoingAnImportIntoANewDocumentLeavesItEmpty) {
  Import(WriteClip());
  ASSERT_TRUE(editor.HasContent());
  editor.DispatchCommand(cmdUndo);
  EXPECT_FALSE(editor.HasContent());
  EXPECT_EQ(editor.Document().Frames().Count(), 0);
  EXPECT_FALSE(editor.CommandEnabled(cmdSave));
}

TEST_F(AviImportTest, CancelAtAnyStepLeavesTheDocument) {
  OpenAnimation(Recipe().Frames(3));
  const QString clip = WriteClip();
  // Each entry is progress text at which the scripted interface presses Cancel; the same clip is
  // imported once per entry, and every run must leave walk.gif unchanged and unmodified.
  for (const char* step : {"Preparing", "Opening AVI file...", "Opening AVI data stream...",
                           "Scanning AVI data stream info...", "Getting AVI data stream format...",
                           "Reading AVI frames...", "Decompressing AVI frames", "Creating GIF frame 2...",
                           "Optimizing GIF color palette..."}) {
    // Cleared on each pass so only this step's message is compared.
    ui.messages.clear();
    ui.cancelProgressAt = step;
    Import(clip);
    EXPECT_EQ(ui.MessageTexts(), QStringList{"AVI import was cancelled by the user."}) << step;
    ExpectWalkGifOpen();
    EXPECT_FALSE(editor.Modified()) << step;
  }
}

TEST_F(AviImportTest, FailuresLeaveTheDocument) {
  OpenAnimation(Recipe().Frames(3));
  const auto garbage = [this](const QString& name, qint64 size) {
    QFile file(PathOf(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    return PathOf(name);
  };
  AviRecipe audioOnly;
  audioOnly.video = false;
  audioOnly.audio = true;
  test::WriteTestAvi(QFile::encodeName(PathOf("audio.avi")).toStdString(), audioOnly);
  const QString empty = WriteClip("empty.avi", 0);
  struct Case {
    QString path;
    QString message;
    bool progressShown;
    // The reader's failures name the file.
    bool namesFile;
  };
  // 500000 bytes is refused before any progress window, whatever the case of the extension, while
  // 499999 bytes passes the size check and fails in the reader; an audio-only file fails at the
  // stream, and a clip of zero frames names its path in the message itself.
  const Case cases[] = {
      {garbage("big.avi", 500000), "AVI File Import is limited to files that are less than 500KB.", false, false},
      {garbage("BIG.AVI", 500000), "AVI File Import is limited to files that are less than 500KB.", false, false},
      {garbage("small.avi", 499999), "Failed to open AVI file", true, true},
      {PathOf("audio.avi"), "Failed to open AVI stream", true, true},
      {empty, "Error importing " + empty + " to GIF.", true, false},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    // The counter adds up across imports, so it is reset for each case.
    ui.progressWindows = 0;
    Import(c.path);
    EXPECT_EQ(ui.MessageTexts(), QStringList{c.message}) << c.path.toStdString();
    // Guarded so that indexing messages stays valid even after the message check above has failed.
    if (c.namesFile && !ui.messages.empty()) {
      EXPECT_EQ(ui.messages[0].detail, c.path);
    }
    EXPECT_EQ(ui.progressWindows, c.progressShown ? 1 : 0) << c.path.toStdString();
    ExpectWalkGifOpen();
    EXPECT_EQ(editor.StatusText(2), "");
  }
}

TEST_F(AviImportTest, CancelledDialogDoesNothing) {
  EXPECT_TRUE(editor.CommandEnabled(cmdImportAvi));
  OpenAnimation(Recipe().Frames(3));
  // An empty answer stands for a dialog closed without choosing a file.
  ui.openAnswers.push_back("");
  editor.DispatchCommand(cmdImportAvi);
  EXPECT_EQ(ui.progressWindows, 0);
  EXPECT_TRUE(ui.messages.empty());
  ExpectWalkGifOpen();
}

} // namespace
} // namespace avuz
