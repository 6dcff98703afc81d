/*
 * Tests two dialogs reached from the editor: the HTML code form, which builds an img tag from its
 * fields, and the exporter form, which writes the selected frames as GIF, JPEG or bitmap files.
 * HtmlCodeTest holds one form built for a 100x50 anim.gif and reads its text box back.
 * ExporterTest opens a three-frame 5x4 walk.gif with rows 0 and 2 selected. Its Export helper
 * installs a handler on the scripted interface, so each test drives a real TfrmExporter while
 * cmdSaveFrames runs. ReadJpegFacts reads only the header of a written JPEG through libjpeg.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <jpeglib.h>

#include "app_fixtures.h"
#include "command_table.h"
#include "common/stream.h"
#include "dialogs/exporter_form.h"
#include "dialogs/gif_html_code_form.h"
#include "gif/gif_sub_image.h"
#include "raster/bmp_reader.h"

namespace avuz {
namespace {

using Answer = UserInterface::Answer;
using Icon = UserInterface::Icon;
using test::Recipe;

class HtmlCodeTest : public test::EditorTest {
protected:
  // Built with width 100 and height 50, and the tag writes height before width.
  TfrmGifHTMLCode form{ui, "anim.gif", 100, 50};
  QString Html() const { return form.txtHTML->toPlainText(); }
};

TEST_F(HtmlCodeTest, TheCommandPassesTheFileNameAndTheScreenSize) {
  OpenAnimation(Recipe().Frames(2).Width(7).Height(5), "walk.gif");
  Select({0});
  ASSERT_TRUE(editor.CommandEnabled(cmdHtmlCode));
  // The dialog gets the file name without its folder, and the screen's width and height.
  editor.DispatchCommand(cmdHtmlCode);
  ASSERT_EQ(ui.htmlCodeDialogs.size(), 1u);
  EXPECT_EQ(ui.htmlCodeDialogs[0].fileName, "walk.gif");
  EXPECT_EQ(ui.htmlCodeDialogs[0].width, 7);
  EXPECT_EQ(ui.htmlCodeDialogs[0].height, 5);
  // With no row selected the command is disabled.
  Select({});
  EXPECT_FALSE(editor.CommandEnabled(cmdHtmlCode));
}

TEST_F(HtmlCodeTest, TheTagFollowsEveryField) {
  EXPECT_EQ(form.windowTitle(), "HTML Code");
  EXPECT_TRUE(form.txtFileName->isReadOnly());
  EXPECT_EQ(form.txtBorder->text(), "0");
  // The default tag has border 0 while the border field holds text, and no alt attribute while the
  // hint is empty.
  EXPECT_EQ(Html(), R"(<img src="anim.gif" height="50" width="100" border="0">)");
  form.txtLink->setText("page.html");
  // A link wraps the whole img tag in an anchor.
  EXPECT_EQ(Html(), R"(<a href="page.html"><img src="anim.gif" height="50" width="100" border="0"></a>)");
  form.txtLink->setText("");
  form.txtHint->setText("Walking \"man\"");
  // Quotes in the hint become &quot; so the attribute value stays closed.
  EXPECT_EQ(Html(), R"(<img src="anim.gif" height="50" width="100" alt="Walking &quot;man&quot;" border="0">)");
  form.txtBorder->setText("");
  // An empty border field drops the border attribute altogether.
  EXPECT_EQ(Html(), R"(<img src="anim.gif" height="50" width="100" alt="Walking &quot;man&quot;">)");

  TfrmGifHTMLCode untitled(ui, "", 3, 2);
  // An empty file name still writes src, with an empty value.
  EXPECT_EQ(untitled.txtHTML->toPlainText(), R"(<img src="" height="2" width="3" border="0">)");
}

TEST_F(HtmlCodeTest, TheUpDownStepsTheBorderAndNeverGoesBelowZero) {
  // Down at 0 stays at 0.
  form.udBorderDown->click();
  EXPECT_EQ(form.txtBorder->text(), "0");
  form.udBorderUp->click();
  form.udBorderUp->click();
  EXPECT_EQ(form.txtBorder->text(), "2");
  EXPECT_TRUE(Html().contains(R"(border="2")"));
  form.txtBorder->setText("7");
  form.udBorderUp->click();
  EXPECT_EQ(form.txtBorder->text(), "8");
  // No wrap-around at the top either.
  form.txtBorder->setText("2147483647");
  form.udBorderUp->click();
  // At the largest int value Up leaves the text unchanged rather than overflowing.
  EXPECT_EQ(form.txtBorder->text(), "2147483647");
  form.txtBorder->setText("8");

  // The arrow keys in the field step it as the buttons do.
  const auto press = [&](Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    // The key event goes straight to the line edit, as a keyboard press would.
    QApplication::sendEvent(form.txtBorder, &event);
  };
  press(Qt::Key_Up);
  EXPECT_EQ(form.txtBorder->text(), "9");
  for (int i = 0; i < 12; ++i)
    press(Qt::Key_Down);
  // Twelve presses down from 9 end at 0: nine steps, then three that are clamped.
  EXPECT_EQ(form.txtBorder->text(), "0");
}

TEST_F(HtmlCodeTest, CopyPutsTheBoxOnTheClipboardOnlyWhenItHoldsText) {
  // What the user typed straight into the box is what is copied.
  form.txtHTML->setPlainText("<img src=\"mine.gif\">");
  form.btnCopy->click();
  EXPECT_EQ(QApplication::clipboard()->text(), "<img src=\"mine.gif\">");
  // A successful copy shows exactly one information message.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].icon, Icon::Information);
  EXPECT_EQ(ui.messages[0].text, "HTML Code successfully copied to clipboard.");

  QApplication::clipboard()->setText("before");
  form.txtHTML->clear();
  form.btnCopy->click();
  // An empty box leaves the clipboard as it was and adds no second message.
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  EXPECT_EQ(ui.messages.size(), 1u);
  // The next field change rebuilds the whole tag.
  form.txtHint->setText("x");
  // The hint change regenerates the tag from the fields and replaces the typed text.
  EXPECT_TRUE(Html().startsWith("<img src=\"anim.gif\""));
}

// Header values of a JPEG that the export test checks: width, number of colour components, and
// whether it has multiple scans, as a progressive file does.
struct JpegFacts {
  int width = 0;
  int components = 0;
  bool progressive = false;
};

// Reads the whole file into memory and parses only the header. The byte vector outlives the
// decompressor, as libjpeg's memory source needs, and the decompressor is destroyed before
// returning.
JpegFacts ReadJpegFacts(const QString& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(QFile::encodeName(path).toStdString());
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  // TRUE makes the read require an image rather than a tables-only stream.
  jpeg_read_header(&info, TRUE);
  JpegFacts facts{int(info.image_width), info.num_components, bool(jpeg_has_multiple_scans(&info))};
  jpeg_destroy_decompress(&info);
  return facts;
}

class ExporterTest : public test::EditorTest {
protected:
  // The form is expected to preselect these frames, rows 0 and 2.
  void SetUp() override {
    OpenAnimation(Recipe().Frames(3).Width(5).Height(4), "walk.gif");
    Select({0, 2});
  }
  // Runs command 108 with the form the user fills in.
  void Export(const std::function<void(TfrmExporter&)>& user) {
    // The handler captures user by reference. It only runs inside DispatchCommand below, while
    // user is still alive.
    ui.onExporter = [&](const UserInterface::ExporterRequest& request) {
      TfrmExporter form(ui, request);
      user(form);
    };
    ASSERT_TRUE(editor.CommandEnabled(cmdSaveFrames));
    editor.DispatchCommand(cmdSaveFrames);
  }
  // Names of the files in the test folder, sorted by name, with folders left out.
  QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(ExporterTest, TheFormListsTheFramesWithTheMainSelection) {
  Export([&](TfrmExporter& form) {
    EXPECT_EQ(form.windowTitle(), "Export Images");
    ASSERT_EQ(form.lbExport->count(), 3);
    // Items are numbered from 1 and carry the document's file name, so row 1 reads Frame 2.
    EXPECT_EQ(form.lbExport->item(1)->text(), "Frame 2 - walk.gif");
    EXPECT_EQ(form.SelectedFrames(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(form.optGIF->isChecked());
    EXPECT_TRUE(form.optGIFNetscape->isChecked());
    EXPECT_TRUE(form.chkGIFOptimized->isChecked());
    EXPECT_EQ(form.cbGIFColors->currentText(), "256");
    EXPECT_EQ(form.trackbar->value(), 2);
    EXPECT_FALSE(form.chkJSmooth->isEnabled());
    // The progress bar stays hidden until an export runs.
    EXPECT_TRUE(form.Progress->isHidden());
    // The preview shows the current frame at the screen's size.
    form.lbExport->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    form.lbExportClick();
    EXPECT_EQ(form.imgPreview->pixmap().size(), QSize(5, 4));
    // A click: the press makes the row current, the release clicks it.
    form.lbExport->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    const qint64 shown = form.imgPreview->pixmap().cacheKey();
    // Clicking the row that is already current must not compose it again: the pixmap keeps its
    // cacheKey.
    emit form.lbExport->itemClicked(form.lbExport->item(2));
    EXPECT_EQ(form.imgPreview->pixmap().cacheKey(), shown) << "the frame shown was composed again";
  });
  ASSERT_EQ(ui.exporterDialogs.size(), 1u);
  // The dialog received the editor's own document object, by address.
  EXPECT_EQ(ui.exporterDialogs[0].document, &editor.Document());
}

TEST_F(ExporterTest, ControlRulesAndTheOptionsTheyGive) {
  Export([&](TfrmExporter& form) {
    form.optJpeg->click();
    // Each format button shows its own panel in the stacked widget.
    EXPECT_EQ(form.panels->currentWidget(), form.pnlJPEG);
    form.chkJProgress->click();
    EXPECT_TRUE(form.chkJSmooth->isEnabled());
    form.chkJSmooth->click();
    // Turning progressive off disables smoothing and also unticks it.
    form.chkJProgress->click();
    EXPECT_FALSE(form.chkJSmooth->isEnabled());
    EXPECT_FALSE(form.chkJSmooth->isChecked());
    form.trackbar->setValue(form.trackbar->minimum());
    // The trackbar runs inverted: its minimum gives quality 100 and its maximum gives quality 1.
    EXPECT_EQ(form.Options().jpeg.quality, 100);
    form.trackbar->setValue(form.trackbar->maximum());
    EXPECT_EQ(form.Options().jpeg.quality, 1);
    form.optBitmap->click();
    EXPECT_EQ(form.panels->currentWidget(), form.pnlBitmap);
    form.optGIF->click();
    EXPECT_EQ(form.panels->currentWidget(), form.pnlGIF);
    form.optGIFWindows->click();
    form.cbGIFColors->setCurrentText("16");
    // The Windows palette with 16 colours gives an optimized palette of 4 bits, since 2^4 = 16.
    EXPECT_EQ(form.Options().gifPalette.method, pmOptimized);
    EXPECT_EQ(form.Options().gifPalette.bits, 4);
    form.optGIFGray->click();
    EXPECT_EQ(form.Options().gifPalette.method, pmGrayScale256);
  });
}

TEST_F(ExporterTest, EachFormatWritesTheSelectedFramesWithItsOptions) {
  // One export format: the name given to the save dialog, the choices made on the form, the filter
  // the save dialog must show, and a check of the file written for frame 2.
  struct Case {
    const char* name;
    std::function<void(TfrmExporter&)> choose;
    QString filter;
    std::function<void(const QString& path)> check;
  };
  const Case cases[] = {
      {"anim.gif",
       [](TfrmExporter& form) {
         form.optGIFMonochrome->click();
         // Unticks optimization, which is on by default. The written frame is then expected to
         // carry its own colour table.
         form.chkGIFOptimized->click();
       },
       "GIF Images (*.gif)",
       [](const QString& path) {
         auto gif = test::ReadGif(path);
         ASSERT_EQ(gif->Frames().Count(), 1);
         EXPECT_GT(gif->Frames()[0].LocalMap().Count(), 0) << "not optimized";
         const Bitmap* picture = gif->Frames()[0].RenderBitmap();
         ASSERT_NE(picture, nullptr);
         for (int x = 0; x < 5; ++x) {
           const TColor c = picture->Pixel(x, 0);
           // With the monochrome palette, every pixel in the first row is black or white.
           EXPECT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255));
         }
       }},
      {"anim.jpg",
       [](TfrmExporter& form) {
         form.optJpeg->click();
         form.chkJProgress->click();
         form.chkJGrayscale->click();
         form.trackbar->setValue(0);
       },
       "Jpg Images (*.jpg)",
       [](const QString& path) {
         const JpegFacts facts = ReadJpegFacts(path);
         EXPECT_EQ(facts.width, 5);
         // A grayscale JPEG has a single component, and the 5-pixel screen width is kept.
         EXPECT_EQ(facts.components, 1);
         EXPECT_TRUE(facts.progressive);
       }},
      {"anim.bmp",
       [](TfrmExporter& form) {
         form.optBitmap->click();
         form.chkBMono->click();
       },
       "Bitmap Images (*.bmp)",
       [](const QString& path) {
         EXPECT_EQ(ReadBmp(ReadWholeFile(QFile::encodeName(path).toStdString())).Format(), PixelFormat::Bits1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.saveAnswers.push_back(PathOf(QString("out/") + c.name));
    // The out folder is made for each case and removed at its end, so each entry list sees only
    // that case's files.
    QDir(dir.path()).mkpath("out");
    bool accepted = false;
    Export([&](TfrmExporter& form) {
      c.choose(form);
      form.btnOkClick();
      accepted = form.result() == QDialog::Accepted;
      // The bar's maximum and its final value both equal the two selected frames.
      EXPECT_EQ(form.Progress->maximum(), 2);
      EXPECT_EQ(form.Progress->value(), 2);
    });
    EXPECT_TRUE(accepted);
    ASSERT_FALSE(ui.saveDialogs.empty());
    EXPECT_EQ(ui.saveDialogs.back().filter, c.filter);
    const QString base = QFileInfo(c.name).completeBaseName();
    const QString suffix = QFileInfo(c.name).suffix();
    // The chosen name is not written itself. Selected frames 0 and 2 give the base name followed
    // by GA10 and GA12, with the chosen suffix kept.
    EXPECT_EQ(QDir(PathOf("out")).entryList(QDir::Files, QDir::Name),
              (QStringList{base + "GA10." + suffix, base + "GA12." + suffix}));
    // Checks the file written for frame 2.
    c.check(PathOf("out/" + base + "GA12." + suffix));
    QDir(PathOf("out")).removeRecursively();
  }
  EXPECT_TRUE(ui.messages.empty());
  // The main window's own save dialog still offers GIF files.
  ui.saveAnswers.push_back(PathOf("again.gif"));
  editor.DispatchCommand(cmdSaveAs);
  // The exporter's filters do not carry over to the main window's Save As dialog.
  EXPECT_EQ(ui.saveDialogs.back().filter, "Gif Files (*.gif)");
}

TEST_F(ExporterTest, TheWindowRunsWhileTheFilesAreWritten) {
  // Forty 64x48 frames replace the fixture's document, so writing them gives the event loop a
  // chance to run meanwhile.
  OpenAnimation(Recipe().Frames(40).Width(64).Height(48), "long.gif");
  QDir(dir.path()).mkpath("out");
  ui.saveAnswers.push_back(PathOf("out/anim.bmp"));
  bool ran = false, buttonsHeld = false;
  Export([&](TfrmExporter& form) {
    form.lbExport->selectAll();
    form.optBitmap->click();
    // Hundreds of large frames froze the window for many seconds: now its
    // events run meanwhile, and closing it waits for the files.
    QTimer::singleShot(0, &form, [&] {
      ran = true;
      buttonsHeld = !form.btnOk->isEnabled() && !form.btnCancel->isEnabled();
      form.reject();
    });
    form.btnOkClick();
    // Despite the reject, all 40 frames are written, the form ends Accepted, and OK is enabled
    // again.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Progress->value(), 40);
    EXPECT_TRUE(form.btnOk->isEnabled());
  });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(buttonsHeld);
  EXPECT_EQ(QDir(PathOf("out")).entryList(QDir::Files).size(), 40);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExporterTest, CancellingTheSaveDialogKeepsTheFormOpenWithItsSelections) {
  // An empty answer stands for a cancelled save dialog.
  ui.saveAnswers.push_back("");
  Export([&](TfrmExporter& form) {
    form.optJpeg->click();
    form.btnOkClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.SelectedFrames(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(form.optJpeg->isChecked());
  });
  EXPECT_EQ(ui.saveDialogs.size(), 1u);
  // Nothing was written: only the opened file is in the folder.
  EXPECT_EQ(Files(), QStringList{"walk.gif"});
}

TEST_F(ExporterTest, FramesFilesThatExistAreReplacedOnlyWhenTheUserSaysSo) {
  // The chosen name is never written: the question is about the frames' files.
  const QByteArray kept = "an earlier export";
  const auto writeEarlier = [&] {
    // Prewrites the file that frame 2 of an export named anim.gif would use, so the two collide.
    QFile earlier(PathOf("animGA12.gif"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    earlier.write(kept);
  };
  writeEarlier();
  const QString onlyTheOthers = "\nNo writes only the frames whose files do not exist yet.";
  const auto exportAnswering = [&](Answer answer, const QString& question) {
    ui.saveAnswers.push_back(PathOf("anim.gif"));
    ui.questionAnswers.push_back(answer);
    Export([&](TfrmExporter& form) {
      form.btnOkClick();
      // Only Cancel keeps the form open. No and Yes both accept it.
      EXPECT_EQ(form.result() == QDialog::Accepted, answer != Answer::Cancel);
    });
    // The save dialog's own overwrite prompt is off, because the form asks its own question about
    // the frames' files.
    EXPECT_FALSE(ui.saveDialogs.back().confirmOverwrite);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].caption, "Confirm");
    EXPECT_EQ(ui.questions[0].text, question + onlyTheOthers);
    ui.questions.clear();
  };

  const QString one = "animGA12.gif already exists. Do you want to replace it?";
  exportAnswering(Answer::Cancel, one);
  // Cancel writes nothing at all: animGA10.gif is not created either.
  EXPECT_EQ(Files(), (QStringList{"animGA12.gif", "walk.gif"}));
  EXPECT_EQ(test::FileBytes(PathOf("animGA12.gif")), kept);

  exportAnswering(Answer::No, one);
  // No writes only the frame whose file was missing and keeps the earlier bytes of animGA12.gif.
  EXPECT_EQ(Files(), (QStringList{"animGA10.gif", "animGA12.gif", "walk.gif"}));
  EXPECT_EQ(test::FileBytes(PathOf("animGA12.gif")), kept);

  // Both files now exist, so the question counts and lists them. Yes replaces both.
  exportAnswering(Answer::Yes, "2 files already exist: animGA10.gif, animGA12.gif. Do you want to replace them?");
  EXPECT_EQ(Files(), (QStringList{"animGA10.gif", "animGA12.gif", "walk.gif"}));
  EXPECT_NE(test::FileBytes(PathOf("animGA12.gif")), kept);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExporterTest, WithoutASelectedFrameOkJustCloses) {
  Export([&](TfrmExporter& form) {
    form.lbExport->clearSelection();
    form.btnOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
  });
  // With no frame selected, no save dialog is shown at all.
  EXPECT_TRUE(ui.saveDialogs.empty());
}

TEST_F(ExporterTest, FailedFramesGiveOneMessage) {
  // The folder does not exist, so every frame's write fails.
  ui.saveAnswers.push_back(PathOf("missing/anim.gif"));
  Export([&](TfrmExporter& form) { form.btnOkClick(); });
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].icon, Icon::Information);
  // Two failed frames still give only one message.
  EXPECT_EQ(ui.messages[0].text, "An error occurred exporting one or more images.");
  EXPECT_EQ(Files(), QStringList{"walk.gif"});
}

} // namespace
} // namespace avuz
