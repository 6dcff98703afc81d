/*
 * Tests the transparent-colour picker TfrmPalette on its own and through the editor's transparent
 * colour button. PaletteFormTest builds forms over MakeAnimation documents and checks the swatch
 * grid, the centred preview, selection by mouse and keys, and an empty document. In the grid,
 * swatches sit in 15-pixel cells, 16 to a row, starting 3 pixels in, and the picker frame is
 * placed at (8 + column*15 + 1, 48 + row*15 + 1) on the form. TransparentPickTest opens an
 * animation with the transparency box ticked. It then either queues answers in pickAnswers or uses
 * ClickWithPicker to drive a real form from onPickTransparentColor, and checks the frames, the
 * editor's controls and undo.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "bitmap_image.h"
#include "command_table.h"
#include "dialogs/palette_form.h"
#include "gif/frame_playback.h"
#include "gif/gif_graphic_control.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using test::Recipe;
using Pick = UserInterface::TransparentPick;

// MakeAnimation's colours: frame i is filled with global entry i.
TColor EntryColor(int i) { return RGB(std::uint8_t(40 + i * 50), std::uint8_t(200 - i * 30), std::uint8_t(i * 20)); }

class PaletteFormTest : public test::EditorTest {};

// The width is 8+242+8+265+8=531 and the height is 48+242+8+39+8=345. The three-frame recipe gives
// a three-entry table, and the preview picture is the frame's own 6x5 pixels.
TEST_F(PaletteFormTest, GeometryOfTheGridThePreviewAndThePicker) {
  auto document = test::MakeAnimation(Recipe().Frames(3).Width(6).Height(5));
  TfrmPalette form(*document, 1, 0, 0);
  EXPECT_EQ(form.windowTitle(), "Transparent Color");
  EXPECT_EQ(form.size(), QSize(8 + 242 + 8 + 265 + 8, 48 + 242 + 8 + 39 + 8));
  EXPECT_EQ(form.pbPalette->geometry(), QRect(8, 48, 242, 242));
  EXPECT_EQ(form.sbPreview->geometry(), QRect(258, 48, 265, 241));
  EXPECT_TRUE(form.btnOk->isDefault());
  EXPECT_EQ(form.TableCount(), 3);
  EXPECT_EQ(form.pbImage->size(), QSize(6, 5));
  EXPECT_EQ(form.pbImage->cursor().shape(), Qt::PointingHandCursor);
  // The picker starts on the index the caller gave.
  EXPECT_EQ(form.shpPicker->geometry(), QRect(8 + 1, 48 + 1, 15, 15));
  // x = 3+2*15 = 33 is the first pixel of column 2 in row 0, so entry 2 is selected.
  form.pbPaletteMouseDown(3 + 2 * 15, 3);
  EXPECT_EQ(form.SelectedIndex(), 2);
  EXPECT_EQ(form.SelectedColor(), EntryColor(2));
  EXPECT_EQ(form.shpPicker->pos(), QPoint(8 + 2 * 15 + 1, 48 + 1));
}

TEST_F(PaletteFormTest, APictureSitsInTheMiddleOfItsBoxOrAtTheMarginWhenLarger) {
  // A 6x5 picture is centred in the viewport. A 400-pixel-wide picture exceeds the viewport, so it
  // sits 10 pixels from the left edge but is still centred vertically. The contents widget must
  // stay unscrolled at 0,0.
  for (const QSize size : {QSize(6, 5), QSize(400, 50)}) {
    auto document = test::MakeAnimation(Recipe().Frames(1).Width(size.width()).Height(size.height()));
    TfrmPalette form(*document, 0, 0, 0);
    form.show();
    QApplication::processEvents();
    const QSize client = form.sbPreview->viewport()->size();
    const int left = size.width() > client.width() ? 10 : (client.width() - size.width()) / 2;
    EXPECT_EQ(form.pbImage->parentWidget()->pos(), QPoint(0, 0));
    EXPECT_EQ(form.pbImage->pos(), QPoint(left, (client.height() - size.height()) / 2)) << size.width();
  }
}

TEST_F(PaletteFormTest, GridClicksHitOnlyCellsInUse) {
  auto document = test::MakeAnimation(Recipe().Frames(1));
  for (int i = document->GlobalMap().Count(); i < 20; ++i)
    document->GlobalMap().Append(RGB(std::uint8_t(i), 7, 7));
  TfrmPalette form(*document, 0, 0, 0);
  struct Case {
    int x, y, cell;
  };
  // With 20 entries: x 0 and 2 fall in the left margin and y 2 in the top margin, so they give -1.
  // 3..17 is cell 0 and 18 starts cell 1. (62,18) is column (62-3)/15=3 of row 1, so 16+3=19.
  // (63,18) would be cell 20, past the table. 242 is column 15 and 243 column 16, which does not
  // exist.
  const Case cases[] = {{0, 10, -1}, {2, 10, -1},  {3, 3, 0},    {17, 17, 0},  {18, 3, 1},
                        {3, 18, 16}, {62, 18, 19}, {63, 18, -1}, {10, 2, -1},  {242, 3, 15},
                        {243, 3, -1}, {3, 243, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(form.CellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
    form.pbPaletteMouseMove(c.x, c.y);
    EXPECT_EQ(form.pbPalette->cursor().shape(), c.cell >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  // Both clicks miss, so the selection stays at the caller's entry 0.
  form.pbPaletteMouseDown(1, 20);
  EXPECT_EQ(form.SelectedIndex(), 0) << "a click left of the first column selects nothing";
  form.pbPaletteMouseDown(70, 18);
  EXPECT_EQ(form.SelectedIndex(), 0) << "a cell past the table selects nothing";
}

TEST_F(PaletteFormTest, TheArrowKeysWalkTheSwatchesInUse) {
  auto document = test::MakeAnimation(Recipe().Frames(1));
  for (int i = document->GlobalMap().Count(); i < 20; ++i)
    document->GlobalMap().Append(RGB(std::uint8_t(i), 7, 7));
  TfrmPalette form(*document, 0, 0, 0);
  // Tab focus lets the grid take the key presses sent below.
  EXPECT_TRUE(form.pbPalette->focusPolicy() & Qt::TabFocus);
  const auto press = [&](Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(form.pbPalette, &event);
  };
  struct Step {
    Qt::Key key;
    int index;
  };
  // 20 swatches: a full row of 16, then 4.
  const Step steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 17}, {Qt::Key_Down, 17}, {Qt::Key_End, 19},
                        {Qt::Key_Right, 19}, {Qt::Key_Up, 3},   {Qt::Key_Left, 2},  {Qt::Key_Home, 0},
                        {Qt::Key_Left, 0},  {Qt::Key_Up, 0}};
  // Right goes 0 to 1, and Down goes to 17. A second Down would reach 33, so it stays. End jumps
  // to 19, the last entry, and Right there stays. Up goes 19 to 3, Left to 2 and Home to 0, and
  // then Left and Up at entry 0 change nothing.
  for (const Step& step : steps) {
    press(step.key);
    EXPECT_EQ(form.SelectedIndex(), step.index) << step.key;
    EXPECT_EQ(form.SelectedColor(), document->GlobalMap().ColorAt(step.index));
    EXPECT_EQ(form.shpPicker->pos(), QPoint(8 + step.index % 16 * 15 + 1, 48 + step.index / 16 * 15 + 1));
  }
}

TEST_F(PaletteFormTest, PictureClicksFindTheColourOrAnswerMinusOne) {
  // Frame 0 has two pixels, and the table gains a fourth entry, 3, equal to entry 0. Pixel 0
  // therefore must select 0, not the duplicate, and pixel 1 is set to entry 1.
  auto document = test::MakeAnimation(Recipe().Frames(2).Width(2).Height(1));
  // Entry 0's colour again at the end: the pixel's own entry is chosen.
  document->GlobalMap().Append(EntryColor(0));
  document->Frames()[0].Indices()[1] = 1;
  TfrmPalette form(*document, 0, 1, EntryColor(1));
  form.pbImageMouseDown(0, 0);
  EXPECT_EQ(form.SelectedIndex(), 0);
  EXPECT_EQ(form.SelectedColor(), EntryColor(0));
  EXPECT_EQ(form.shpPicker->pos(), QPoint(8 + 1, 48 + 1));
  form.pbImageMouseDown(1, 0);
  EXPECT_EQ(form.SelectedIndex(), 1);
  // Outside the picture nothing changes.
  form.pbImageMouseDown(2, 0);
  // x = 2 and x = -1 lie outside the two-pixel-wide picture.
  form.pbImageMouseDown(-1, 0);
  EXPECT_EQ(form.SelectedIndex(), 1);

  // A pixel beyond the table shows a colour the table lacks.
  document->Frames()[1].Indices()[1] = 7;
  // Index 7 is past the four-entry table. The click takes whatever colour the preview shows there
  // and reports -1 for "no entry", while the picker stays on the caller's entry 0.
  TfrmPalette beyond(*document, 1, 0, RGB(9, 9, 9));
  const TColor shown = FromQColor(beyond.ShownPicture().pixelColor(1, 0));
  beyond.pbImageMouseDown(1, 0);
  EXPECT_EQ(beyond.SelectedColor(), shown);
  EXPECT_EQ(beyond.SelectedIndex(), -1);
  EXPECT_EQ(beyond.shpPicker->pos(), QPoint(8 + 1, 48 + 1)) << "the picker stays";
}

TEST_F(PaletteFormTest, ATransparentFrameOpensOnItsColourShownAsTheBackground) {
  // The caller passes entry 1, but the form opens on entry 0, the frame's transparent entry. Pixel
  // (0,0), set to entry 0, is painted in the window colour, while the frame's other pixels keep
  // entry 1's colour.
  auto document = test::MakeAnimation(Recipe().Frames(2).Width(3).Height(2).Transparent({1}));
  document->Frames()[1].Indices()[0] = 0;
  TfrmPalette form(*document, 1, 1, EntryColor(1));
  EXPECT_EQ(form.SelectedIndex(), 0);
  EXPECT_EQ(form.SelectedColor(), EntryColor(0));
  const QColor window = form.palette().color(QPalette::Window);
  const QImage& shown = form.ShownPicture();
  EXPECT_EQ(shown.pixelColor(0, 0), window);
  EXPECT_EQ(shown.pixelColor(2, 1), ToQColor(EntryColor(1)));
}

// An empty document has no table and no picture. The picker is hidden, clicks are ignored, and the
// caller's index 5 and colour come back unchanged.
TEST_F(PaletteFormTest, AnEmptyDocumentShowsNothingAndKeepsTheCallersValues) {
  TGIFImage empty;
  TfrmPalette form(empty, 0, 5, RGB(9, 8, 7));
  EXPECT_EQ(form.TableCount(), 0);
  EXPECT_TRUE(form.ShownPicture().isNull());
  EXPECT_TRUE(form.shpPicker->isHidden()) << "a selection frame over no swatches";
  form.pbPaletteMouseDown(10, 10);
  form.pbImageMouseDown(0, 0);
  EXPECT_EQ(form.SelectedIndex(), 5);
  EXPECT_EQ(form.SelectedColor(), RGB(9, 8, 7));
}

class TransparentPickTest : public test::EditorTest {
protected:
  // Ticking the box makes every frame transparent on entry 0, which later tests rely on, for
  // example to see a frame left alone.
  void SetUp() override {
    OpenAnimation(Recipe().Frames(3).Width(4).Height(3));
    editor.chkAnimationTransClick(true);
  }
  // Plays the user: opens the real picker, clicks, and answers OK.
  void ClickWithPicker(std::function<void(TfrmPalette&)> click) {
    // The lambda copies click because it runs after ClickWithPicker returns. It builds the form
    // from the request, lets click act on it, presses OK and answers with the form's selection.
    ui.onPickTransparentColor = [click](TGIFImage& document, const test::ScriptedUserInterface::PickRequest& request) {
      TfrmPalette form(document, request.frame, request.index, request.color);
      click(form);
      form.btnOk->click();
      return std::optional<Pick>(Pick{form.SelectedIndex(), form.SelectedColor()});
    };
  }
};

// The button is enabled only while the transparency box is ticked.
TEST_F(TransparentPickTest, TheButtonFollowsTheTransparencyBox) {
  EXPECT_TRUE(editor.TransparentColorEnabled());
  editor.chkAnimationTransClick(false);
  EXPECT_FALSE(editor.TransparentColorEnabled());
}

TEST_F(TransparentPickTest, FrameZeroPicksForTheWholeAnimationExceptFramesWithTheirOwn) {
  // With row 0 selected, the pick applies to the whole animation. x = 3+15 = 18 is entry 1, so
  // frames 0 and 1 become transparent on 1 with background disposal, and the document's background
  // colour becomes entry 1's colour.
  editor.lvFilesDblClick(2);
  Select({0});
  ClickWithPicker([](TfrmPalette& form) { form.pbPaletteMouseDown(3 + 15, 3); });
  const std::vector<std::uint8_t> before = test::Save(editor.Document());
  editor.btnSelectTransColorClick();

  ASSERT_EQ(ui.pickRequests.size(), 1u);
  EXPECT_EQ(ui.pickRequests[0].frame, 0);
  for (int i : {0, 1}) {
    EXPECT_EQ(TransparentIndexOf(editor.Document().Frames()[i]), 1) << i;
    EXPECT_EQ(PlayedDisposal(editor.Document().Frames()[i]), dcBackground) << i;
  }
  // The box made every frame transparent on entry 0; frame 2 keeps that.
  EXPECT_EQ(TransparentIndexOf(editor.Document().Frames()[2]), 0) << "its own transparency is left alone";
  EXPECT_EQ(editor.Controls().transparentColor, EntryColor(1));
  EXPECT_EQ(editor.Controls().transparentIndex, 1);
  EXPECT_EQ(editor.Document().BackgroundColor(), EntryColor(1));
  EXPECT_EQ(editor.Controls().disposalIndex, dcBackground);
  EXPECT_TRUE(editor.Modified());
  EXPECT_EQ(editor.CommandCaption(cmdUndo), "&Undo Transparent Color");
  // One undo brings back the exact bytes, so the whole pick is a single step.
  editor.DispatchCommand(cmdUndo);
  EXPECT_EQ(test::Save(editor.Document()), before);
}

TEST_F(TransparentPickTest, ALaterFramePicksItsOwnThroughThePicture) {
  // Frame 1 is filled with entry 1, so clicking pixel (0,0) picks 1. The request carries the
  // frame's current entry 0 from the box, only frame 1 changes, and its row records entry 1 as its
  // own transparency.
  Select({1});
  ClickWithPicker([](TfrmPalette& form) { form.pbImageMouseDown(0, 0); });
  editor.btnSelectTransColorClick();
  ASSERT_EQ(ui.pickRequests.size(), 1u);
  EXPECT_EQ(ui.pickRequests[0].frame, 1);
  EXPECT_EQ(ui.pickRequests[0].index, 0);
  const TGIFSubImage& frame = editor.Document().Frames()[1];
  EXPECT_EQ(TransparentIndexOf(frame), 1);
  EXPECT_EQ(PlayedDisposal(frame), dcBackground);
  EXPECT_EQ(editor.Rows()[1].ownTransparency, 1);
  EXPECT_EQ(TransparentIndexOf(editor.Document().Frames()[0]), 0);
}

TEST_F(TransparentPickTest, AColourOutsideTheTableIsAddedOrRefusedWhenTheTableIsFull) {
  Select({1});
  // A pick of -1 with a colour missing from the table adds that colour, and the frame's control
  // block then holds it.
  ui.pickAnswers.push_back(Pick{-1, RGB(1, 2, 3)});
  editor.btnSelectTransColorClick();
  const TGIFSubImage& frame = editor.Document().Frames()[1];
  ASSERT_GE(TransparentIndexOf(frame), 0);
  EXPECT_EQ(frame.ControlBlock()->TransparentColor(), RGB(1, 2, 3));

  // Filling the table to 256 entries inside one Edit leaves no room. The next -1 pick changes no
  // bytes, leaves row 2 without its own transparency, and shows one message.
  editor.Edit("Fill Table", [&] {
    while (editor.Document().GlobalMap().Count() < 256)
      editor.Document().GlobalMap().Append(RGB(0, 0, std::uint8_t(editor.Document().GlobalMap().Count())));
  });
  Select({2});
  const std::vector<std::uint8_t> before = test::Save(editor.Document());
  ui.pickAnswers.push_back(Pick{-1, RGB(250, 1, 1)});
  editor.btnSelectTransColorClick();
  EXPECT_EQ(test::Save(editor.Document()), before);
  EXPECT_EQ(editor.Rows()[2].ownTransparency, 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "Transparent Color");
}

// Tables padded with copies of a colour are common; the pixel clicked, or
// the colour picked, must be the one that turns transparent.
TEST_F(TransparentPickTest, TheEntryThePixelsUseBecomesTransparentWhenTheTableRepeatsTheColour) {
  // Entry 3 repeats entry 1's colour and entry 4 repeats entry 0's. Each pick must use the index
  // the pixels actually hold, not a later copy with the same colour.
  editor.Edit("Pad Table", [&] {
    editor.Document().GlobalMap().Append(EntryColor(1));
    editor.Document().GlobalMap().Append(EntryColor(0));
  });
  Select({1});
  ClickWithPicker([](TfrmPalette& form) { form.pbImageMouseDown(0, 0); });
  editor.btnSelectTransColorClick();
  const TGIFSubImage& frame = editor.Document().Frames()[1];
  EXPECT_EQ(TransparentIndexOf(frame), frame.Indices()[0]) << "the clicked pixel stays visible";

  Select({0});
  ClickWithPicker([](TfrmPalette& form) { form.pbImageMouseDown(0, 0); });
  editor.btnSelectTransColorClick();
  const TGIFSubImage& first = editor.Document().Frames()[0];
  EXPECT_EQ(TransparentIndexOf(first), first.Indices()[0]) << "the whole-animation pick missed the frame's pixels";
}

TEST_F(TransparentPickTest, CancelChangesNothing) {
  const std::vector<std::uint8_t> before = test::Save(editor.Document());
  Select({0});
  ui.pickAnswers.push_back(std::nullopt);
  // Each cancel still records a request. The undo caption remains the box's "Transparency", so a
  // cancel adds no step.
  editor.btnSelectTransColorClick();
  Select({1});
  ui.pickAnswers.push_back(std::nullopt);
  editor.btnSelectTransColorClick();
  EXPECT_EQ(ui.pickRequests.size(), 2u);
  EXPECT_EQ(test::Save(editor.Document()), before);
  EXPECT_EQ(editor.CommandCaption(cmdUndo), "&Undo Transparency");
}

} // namespace
} // namespace avuz
