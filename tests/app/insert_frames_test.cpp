/*
 * Runs the Insert Frame command of the editor fixture end to end on picture files written into the
 * test folder. The fixture clears the import settings before and after each test. DefaultPalette
 * stores palette answers so that no palette question is asked. Picture picks an encoder from the
 * file suffix. Insert queues the file names as the open dialog's answer and dispatches the
 * command. The tests then check the frame list captions, the selection, undo and redo, the palette
 * and frame-size questions and the values they store, the warnings for bad files, inserting
 * animated GIFs, dropped files, progress reporting, and the pixels of a saved result.
 */
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "command_table.h"
#include "gif/animation_edits.h"
#include "gif/gif_graphic_control.h"
#include "raster/bmp_writer.h"
#include "settings_store.h"
#include "support/hand_made_pictures.h"
#include "support/picture_fixtures.h"

namespace avuz {
namespace {

using test::Recipe;

// Removes each import-related key one by one from the settings group, so a value stored by one
// test cannot answer a question in the next.
void ClearImportSettings() {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Velmaro Software", "RED Avuzidar");
  for (const char* name : {kPaletteTypeValue, kMaxColorCountValue, kDitherMethodValue, kMaxImportCountValue,
                           kPaletteDefaultsValue, kClipDefaultValue, kClipFrameValue})
    settings.remove(QString("Settings/") + name);
}

// Reads a stored value back as text; a key that was never written gives the text of an empty
// variant, which the tests compare with "".
QString StoredText(const char* name) {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Velmaro Software", "RED Avuzidar");
  return settings.value(QString("Settings/") + name).toString();
}

class InsertFramesTest : public test::EditorTest {
protected:
  // Clearing in both SetUp and TearDown keeps stored answers from leaking in from earlier runs as
  // well as out to later tests.
  void SetUp() override { ClearImportSettings(); }
  void TearDown() override { ClearImportSettings(); }

  // Stores palette settings that are used without asking.
  static void DefaultPalette(int type = 2) {
    // Only the type and the defaults flag are written; the other palette keys were removed in
    // SetUp. The default type 2 matches what the palette dialog offers when nothing is stored.
    PaletteSettings settings;
    settings.paletteType = type;
    settings.useDefaults = true;
    WriteSettingNumber(kPaletteTypeValue, settings.paletteType);
    WriteSettingFlag(kPaletteDefaultsValue, true);
  }

  QString Picture(const QString& name, const std::string& coder, const test::TestPicture& picture) {
    // Encodes the picture with the named coder and writes the bytes to a file in the test folder,
    // then returns that path for the open-dialog answer.
    test::WriteBytes(PathOf(name).toStdString(), test::EncodePicture(picture, coder));
    return PathOf(name);
  }
  QString Picture(const QString& name, int width = 16, int height = 12) {
    // The suffix picks the coder. The four names that differ from their suffix are listed, and any
    // other suffix is used upper-cased: "c.pcx" gives "PCX" and "b.jpg" gives "JPEG".
    const QString suffix = QFileInfo(name).suffix().toLower();
    const std::string coder = suffix == "jpg"   ? "JPEG"
                              : suffix == "tif" ? "TIFF"
                              : suffix == "ppm" ? "PPM"
                              : suffix == "pic" ? "PICT"
                                                : suffix.toUpper().toStdString();
    // The default picture is 16 by 12, the size the tests compare the document against.
    return Picture(name, coder, test::FewColorPicture(width, height));
  }
  void Insert(const QStringList& paths) {
    // The scripted interface answers the next open dialog with these paths, so one dispatch
    // inserts them all in order.
    ui.openNamesAnswers.push_back(paths);
    editor.DispatchCommand(cmdInsertFrame);
  }
  QStringList Captions() const {
    QStringList captions;
    // Rows are taken in list order, so the captions also show each frame's position number.
    for (const TFrameRow& row : editor.Rows())
      captions.append(row.caption);
    return captions;
  }
};

TEST_F(InsertFramesTest, EveryPictureKindBecomesAFrameOfAnEmptyDocument) {
  DefaultPalette();
  std::vector<QString> files = {Picture("a.png"), Picture("b.jpg"), Picture("c.pcx"), Picture("d.tif"),
                                Picture("e.tga"), Picture("f.ppm"), Picture("g.dcx"), Picture("h.pic")};
  // The BMP is written by the program's own writer, and its upper-case suffix is expected verbatim
  // in the caption below.
  Bitmap bmp(16, 12, PixelFormat::Bits24);
  test::WriteBytes(PathOf("i.BMP").toStdString(), WriteBmp(bmp));
  files.push_back(PathOf("i.BMP"));
  test::WriteGif(*test::MakeAnimation(Recipe().Frames(1).Width(16).Height(12)), PathOf("j.gif"));
  files.push_back(PathOf("j.gif"));
  const test::TestPicture picture = test::FewColorPicture();
  // These kinds have no encoder in the picture helpers, so their bytes are built by hand; each
  // still describes a 16 by 12 picture.
  const std::pair<const char*, std::vector<std::uint8_t>> handMade[] = {
      {"k.ico", test::IconBytes(picture, std::vector<bool>(picture.colors.size()))},
      {"l.rle", test::UtahRleBytes(picture)},
      {"m.wpg", test::WpgBytes(picture)},
      {"n.wmf", test::WmfBytes(16, 12, RGB(255, 0, 0), RGB(0, 0, 255))}};
  for (const auto& [name, bytes] : handMade) {
    test::WriteBytes(PathOf(name).toStdString(), bytes);
    files.push_back(PathOf(name));
  }
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    // An answer is queued for the question and for the wizard that New may show; the empty wizard
    // answer leaves an empty document, so each file becomes that document's only frame.
    ui.questionAnswers.push_back(UserInterface::Answer::No);
    ui.wizardAnswers.push_back(std::nullopt);
    editor.DispatchCommand(cmdNew);
    Insert({file});
    ASSERT_EQ(editor.Document().Frames().Count(), 1);
    // The caption joins the frame number and the bare file name, so a file with the wrong kind or
    // a wrong name shows in the trace.
    EXPECT_EQ(Captions(), QStringList{"Frame 1 - " + QFileInfo(file).fileName()});
    EXPECT_TRUE(editor.HasContent());
    EXPECT_TRUE(editor.Modified());
    EXPECT_EQ(editor.Document().Width(), 16);
    EXPECT_TRUE(editor.Rows()[0].selected);
    EXPECT_FALSE(editor.StillImage().isNull());
  }
  // No message at all means every picture kind loaded without a warning.
  EXPECT_TRUE(ui.messages.empty()) << ui.MessageTexts().join('\n').toStdString();
}

TEST_F(InsertFramesTest, InsertsAfterTheSelectedFrameAsOneUndoableStep) {
  DefaultPalette();
  OpenAnimation(Recipe().Frames(3).Width(16).Height(12));
  Select({0});
  // With row 0 selected, the three pictures go in as rows 1 to 3, and the two frames that came
  // after row 0 move down to rows 4 and 5 and are renumbered.
  Insert({Picture("a.png"), Picture("b.png"), Picture("c.png")});
  EXPECT_EQ(Captions(), (QStringList{"Frame 1 - walk.gif", "Frame 2 - a.png", "Frame 3 - b.png", "Frame 4 - c.png",
                                     "Frame 5 - walk.gif", "Frame 6 - walk.gif"}));
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2, 3}));
  // The inserted frames get a control block, and its delay is expected to be 100.
  EXPECT_EQ(editor.Document().Frames()[1].ControlBlock()->Delay(), 100);
  EXPECT_EQ(editor.CommandCaption(cmdUndo), "&Undo Insert Frames");
  // Only the start of the filter is fixed here; the rest of the list of kinds may follow.
  EXPECT_TRUE(ui.openDialogs.back().filter.startsWith("All (*.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"));
  // The folder of the inserted files is remembered with a trailing slash.
  EXPECT_EQ(editor.LastFolder(), dir.path() + '/');

  // Undo takes back all three frames as one step and restores the selection from before the
  // insert; redo puts them back in the same places.
  editor.DispatchCommand(cmdUndo);
  EXPECT_EQ(editor.Document().Frames().Count(), 3);
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  editor.DispatchCommand(cmdRedo);
  EXPECT_EQ(editor.Document().Frames().Count(), 6);
  EXPECT_EQ(editor.Rows()[2].caption, "Frame 3 - b.png");
}

TEST_F(InsertFramesTest, ThePaletteQuestionEachWay) {
  OpenAnimation(Recipe().Frames(1).Width(16).Height(12));
  Select({0});
  const QString png = Picture("a.png");
  // Cancel skips the picture; nothing changes.
  ui.paletteAnswers.push_back(std::nullopt);
  Insert({png});
  EXPECT_EQ(editor.Document().Frames().Count(), 1);
  EXPECT_FALSE(editor.Modified());
  ASSERT_EQ(ui.paletteDialogs.size(), 1u);
  // With nothing stored, the dialog offers type 2 and dither 0.
  EXPECT_EQ(ui.paletteDialogs[0].paletteType, 2);
  EXPECT_EQ(ui.paletteDialogs[0].ditherMethod, 0);
  EXPECT_EQ(StoredText(kPaletteTypeValue), "");

  // OK with "make this the default": stored, and not asked again.
  ui.paletteAnswers.push_back(PaletteSettings{1, 64, 1, 128, true});
  Insert({png, png});
  EXPECT_EQ(editor.Document().Frames().Count(), 3);
  EXPECT_EQ(ui.paletteDialogs.size(), 2u);
  // Each setting is stored as a number, and a flag is stored as 1 or 0, so the stored texts read
  // "1", "64", "1", "128" and "1".
  EXPECT_EQ(StoredText(kPaletteTypeValue), "1");
  EXPECT_EQ(StoredText(kMaxColorCountValue), "64");
  EXPECT_EQ(StoredText(kDitherMethodValue), "1");
  EXPECT_EQ(StoredText(kMaxImportCountValue), "128");
  EXPECT_EQ(StoredText(kPaletteDefaultsValue), "1");
  // Web palette: the tables were merged into the global one.
  EXPECT_EQ(editor.Document().Frames()[1].LocalMap().Count(), 0);

  // The Tools command shows the stored settings and can clear the default.
  ui.paletteAnswers.push_back(PaletteSettings{2, 256, 0, 256, false});
  editor.DispatchCommand(cmdPaletteDefaults);
  EXPECT_EQ(ui.paletteDialogs.back().paletteType, 1);
  EXPECT_TRUE(ui.paletteDialogs.back().useDefaults);
  EXPECT_EQ(StoredText(kPaletteDefaultsValue), "0");
}

TEST_F(InsertFramesTest, TheFrameSizeQuestionEachWay) {
  DefaultPalette();
  OpenAnimation(Recipe().Frames(1).Width(8).Height(6));
  Select({0});
  const QString big = Picture("big.png");
  const QString oneLarger = Picture("near.png", 9, 7);

  // A picture only one pixel larger each way than the 8 by 6 animation goes in without the
  // frame-size question.
  Insert({oneLarger});
  EXPECT_TRUE(ui.frameSizeDialogs.empty());

  // Cancel with the default box ticked: "ClipDefault" 1, "ClipFrame" 0.
  ui.frameSizeAnswers.push_back({false, {true, true}});
  Insert({big});
  // Even cancelled, the question lets the picture in as a second frame, and the ticked box is
  // stored.
  EXPECT_EQ(editor.Document().Frames().Count(), 2);
  EXPECT_EQ(StoredText(kClipDefaultValue), "1");
  EXPECT_EQ(StoredText(kClipFrameValue), "0");
  // From now on larger pictures grow the animation without asking.
  Insert({big});
  // No new dialog: the stored answer is used, and the document grows to the 16 by 12 picture.
  EXPECT_EQ(ui.frameSizeDialogs.size(), 1u);
  EXPECT_EQ(editor.Document().Width(), 16);
  EXPECT_EQ(editor.Document().Height(), 12);

  // The Tools command always asks; trim as the new default.
  ui.frameSizeAnswers.push_back({true, {true, true}});
  editor.DispatchCommand(cmdFrameSizeDefaults);
  EXPECT_EQ(ui.frameSizeDialogs.back().makeDefault, true);
  EXPECT_EQ(ui.frameSizeDialogs.back().trim, false);
  EXPECT_EQ(StoredText(kClipFrameValue), "1");

  // Cancel there, the box cleared and Change picked, keeps the stored answer.
  ui.frameSizeAnswers.push_back({false, {false, false}});
  editor.DispatchCommand(cmdFrameSizeDefaults);
  EXPECT_EQ(ui.frameSizeDialogs.back().trim, true);
  EXPECT_EQ(StoredText(kClipDefaultValue), "1");
  EXPECT_EQ(StoredText(kClipFrameValue), "1");
  // The stored trim answer applies without a dialog, so a 20 by 20 picture leaves the animation at
  // 16 by 12.
  Insert({Picture("bigger.png", 20, 20)});
  EXPECT_EQ(ui.frameSizeDialogs.size(), 3u);
  EXPECT_EQ(editor.Document().Width(), 16);
  EXPECT_EQ(editor.Document().Height(), 12);
}

TEST_F(InsertFramesTest, BadFilesAreReportedAndTheOthersInserted) {
  DefaultPalette();
  OpenAnimation(Recipe().Frames(1).Width(16).Height(12));
  Select({0});
  // The six bad inputs are: text in a .png file, a PNG header claiming 100000 by 100000 pixels, a
  // JPEG cut in half, a good JPEG under the .jpeg suffix, a file that does not exist, and a GIF
  // that is only its signature.
  test::WriteBytes(PathOf("text.png").toStdString(), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  test::WriteBytes(PathOf("huge.png").toStdString(), test::PngHeaderClaiming(100000, 100000));
  auto jpeg = test::EncodePicture(test::ManyColorPicture(), "JPEG");
  jpeg.resize(jpeg.size() / 2);
  test::WriteBytes(PathOf("cut.jpg").toStdString(), jpeg);
  test::WriteBytes(PathOf("photo.jpeg").toStdString(), test::EncodePicture(test::FewColorPicture(), "JPEG"));
  test::WriteBytes(PathOf("broken.gif").toStdString(), {'G', 'I', 'F', '8', '9', 'a'});
  Insert({PathOf("text.png"), PathOf("huge.png"), PathOf("cut.jpg"), PathOf("photo.jpeg"), PathOf("gone.png"),
          PathOf("broken.gif"), Picture("good.png")});
  // Only good.png is inserted, after the selected first frame, so one bad file does not stop the
  // rest of the list.
  EXPECT_EQ(Captions(), (QStringList{"Frame 1 - walk.gif", "Frame 2 - good.png"}));
  const QStringList texts = ui.MessageTexts();
  // One message per bad file, in the order given. The .jpeg file gets a wording of its own: its
  // suffix is refused before any reading is tried.
  ASSERT_EQ(texts.size(), 6);
  const QString failed = "Error loading %1! RED Avuzidar does not support the file type or it is a corrupted file.";
  EXPECT_EQ(texts[0], failed.arg(PathOf("text.png")));
  EXPECT_EQ(texts[1], failed.arg(PathOf("huge.png")));
  // The oversized picture also carries a detail text that starts with its reason.
  EXPECT_TRUE(ui.messages[1].detail.startsWith("Picture too large (")) << ui.messages[1].detail.toStdString();
  EXPECT_EQ(texts[2], failed.arg(PathOf("cut.jpg")));
  EXPECT_EQ(texts[3], "photo.jpeg is an unrecognized file type!");
  EXPECT_EQ(texts[4], failed.arg(PathOf("gone.png")));
  EXPECT_EQ(texts[5], failed.arg(PathOf("broken.gif")));
  for (const auto& message : ui.messages)
    EXPECT_EQ(message.icon, UserInterface::Icon::Warning);
}

TEST_F(InsertFramesTest, AnimatedGifs) {
  DefaultPalette();
  test::WriteGif(*test::MakeAnimation(Recipe().Frames(3).Width(16).Height(12).Delays({5, 6, 7})), PathOf("run.gif"));
  // Into an empty document it becomes the animation.
  Insert({PathOf("run.gif")});
  // Each frame of the GIF becomes a row with the file's name, and each keeps its own delay; the
  // third is 7.
  EXPECT_EQ(Captions(), (QStringList{"Frame 1 - run.gif", "Frame 2 - run.gif", "Frame 3 - run.gif"}));
  EXPECT_EQ(editor.Document().Frames()[2].ControlBlock()->Delay(), 7);
  // The first frame is shown, as after Open, and more can be inserted.
  EXPECT_EQ(SelectedRows(), std::vector<int>{0});
  EXPECT_FALSE(editor.StillImage().isNull());
  EXPECT_TRUE(editor.CommandEnabled(cmdInsertFrame));
  // Into one with content its frames are appended.
  Insert({PathOf("run.gif")});
  EXPECT_EQ(editor.Document().Frames().Count(), 6);
  EXPECT_EQ(editor.Rows()[5].caption, "Frame 6 - run.gif");
}

TEST_F(InsertFramesTest, DroppedPicturesGoWhereTheyWereDropped) {
  DefaultPalette();
  OpenAnimation(Recipe().Frames(3).Width(16).Height(12));
  // Index 2 puts the dropped pictures before the old third frame, and they become the selection.
  editor.PicturesDropped({Picture("a.png"), Picture("b.png")}, 2);
  EXPECT_EQ(Captions(), (QStringList{"Frame 1 - walk.gif", "Frame 2 - walk.gif", "Frame 3 - a.png", "Frame 4 - b.png",
                                     "Frame 5 - walk.gif"}));
  EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3}));
  // An index equal to the row count, 5, adds the picture at the end.
  editor.PicturesDropped({Picture("c.png")}, 5);
  EXPECT_EQ(editor.Rows()[5].caption, "Frame 6 - c.png");
}

TEST_F(InsertFramesTest, ALongImportShowsItsProgress) {
  DefaultPalette();
  QStringList texts;
  std::vector<int> percents;
  // Each status change records both panel texts, and the progress percentage when the bar is
  // shown, so passing states are kept even if they no longer show at the end.
  QObject::connect(&editor, &TAnimationEditor::statusChanged, [&] {
    texts.append(editor.StatusText(1) + "|" + editor.StatusText(2));
    if (editor.ProgressVisible())
      percents.push_back(editor.ProgressPercent());
  });
  Insert({Picture("a.png"), Picture("b.png")});
  // The first status panel names the file and its place in the list, while the second gives only
  // the stage.
  EXPECT_TRUE(texts.contains("Converting a.png (1 of 2)...|Converting...")) << texts.join('\n').toStdString();
  EXPECT_TRUE(texts.contains("Converting b.png (2 of 2)...|Converting...")) << texts.join('\n').toStdString();
  // After the first of two pictures, 1 of 2 is 50 percent.
  EXPECT_NE(std::find(percents.begin(), percents.end(), 50), percents.end());
  EXPECT_FALSE(editor.ProgressVisible());
  // Once the insert ends, the bar is hidden and the first panel is reset to a single space.
  EXPECT_EQ(editor.StatusText(1), " ");
}

TEST_F(InsertFramesTest, TheStoredFileHoldsTheInsertedPictures) {
  DefaultPalette();
  const test::TestPicture picture = test::FewColorPicture();
  Insert({Picture("a.png", "PNG", picture), Picture("b.png", "PNG", picture)});
  // The save dialog's answer is the output path, so Save As writes the two inserted frames to
  // out.gif.
  ui.saveAnswers.push_back(PathOf("out.gif"));
  editor.DispatchCommand(cmdSaveAs);
  auto saved = test::ReadGif(PathOf("out.gif"));
  ASSERT_EQ(saved->Frames().Count(), 2);
  for (int i = 0; i < 2; ++i) {
    TGIFSubImage& frame = saved->Frames()[i];
    const Palette colors = frame.FramePalette();
    // Each pixel's palette entry in the saved frame must give the picture's own colour, so no
    // colour was lost while inserting and saving.
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        ASSERT_EQ(EntryColor(colors[frame.PixelAt(x, y)]), picture.At(x, y)) << i << ": " << x << "," << y;
  }
  // A loop count of 0 is expected in the saved file.
  EXPECT_EQ(GetLoopCount(*saved), 0);
}

} // namespace
} // namespace avuz
