/*
 * Tests how the editor's property panel, delay box, preview view, frames list, floating-window
 * sizing and composed still reflect the document. Most cases use test::EditorTest: OpenAnimation
 * opens an animation described by a Recipe and Select picks rows. The test then drives the editor
 * through its handlers and commands and reads back Controls(), StillImage() and the document. The
 * widget cases build a bare TDelaySpinBox, TGifView or TFramesList and feed it Qt events. The
 * composed-still case builds its own editors on one ScriptedUserInterface to see a setting outlive
 * an editor.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>

#include "app_fixtures.h"
#include "command_table.h"
#include "delay_spin_box.h"
#include "frames_list.h"
#include "gif_preview_form.h"
#include "gif_view.h"
#include "gif/gif_graphic_control.h"

namespace avuz {
namespace {

using test::Recipe;

// Adds nothing to EditorTest; it only gives these cases their own suite name.
class PanelStateTest : public test::EditorTest {};

TEST_F(PanelStateTest, NewShowsNothingOfTheDocumentBefore) {
  // Every property starts away from its default so that each check after New shows a real reset:
  // repeat 2 rather than forever, previous disposal, and a transparent index.
  OpenAnimation(Recipe().Frames(2).Delays({250, 250}).Disposal(dcPrevious).Repeat(2).Transparent({0}));
  ASSERT_FALSE(editor.Controls().loopForever);
  editor.DispatchCommand(cmdNew);
  const TPropertyControls& controls = editor.Controls();
  // After New, a disposal index of -1 means the disposal box shows no choice, and one play with
  // loopForever ticked is the default.
  EXPECT_EQ(controls.delaySeconds, 0);
  EXPECT_EQ(controls.disposalIndex, -1);
  EXPECT_TRUE(controls.loopForever);
  EXPECT_EQ(controls.playTimes, 1);
  // The wizard that follows New ticks it, also when cancelled.
  EXPECT_TRUE(controls.imageTransparency);
  EXPECT_FALSE(controls.transparentColor.has_value());
  // An empty caption and a null still mean nothing of the closed document is left on screen.
  EXPECT_EQ(editor.PreviewCaption(), "");
  EXPECT_TRUE(editor.StillImage().isNull());
}

TEST_F(PanelStateTest, SelectedFramesThatDifferShowNoValue) {
  OpenAnimation(Recipe().Frames(3).Delays({10, 20, 10}).Disposal(dcKeep));
  // Frames 0 and 2 both wait 10, so the delay box shows a value.
  Select({0, 2});
  EXPECT_FALSE(editor.Controls().delayMixed);
  EXPECT_EQ(editor.Controls().disposalIndex, dcKeep);
  // Frames 0 and 1 wait 10 and 20, so the delay is mixed, while their shared disposal still shows.
  Select({0, 1});
  EXPECT_TRUE(editor.Controls().delayMixed);
  EXPECT_EQ(editor.Controls().disposalIndex, dcKeep);
  // The disposal is changed straight on the document, so frames 1 and 2 now differ and the box
  // shows -1.
  editor.Document().Frames()[2].ControlBlock()->SetDisposal(dcBackground);
  Select({1, 2});
  EXPECT_EQ(editor.Controls().disposalIndex, -1);

  // A value given to all of them is no longer mixed.
  editor.spinDelayChange(0.3);
  EXPECT_FALSE(editor.Controls().delayMixed);
  // 0.3 seconds is stored as 30, in hundredths, on both selected frames.
  EXPECT_EQ(editor.Document().Frames()[1].ControlBlock()->Delay(), 30);
  EXPECT_EQ(editor.Document().Frames()[2].ControlBlock()->Delay(), 30);
}

TEST_F(PanelStateTest, TickingTransparencyShowsTheHolesAtOnce) {
  // Frame 0 is filled with index 0, the index the control block names.
  OpenAnimation(Recipe().Frames(2));
  // Before the tick, pixel 0,0 is opaque even though its index is the one the control block names.
  ASSERT_EQ(qAlpha(editor.StillImage().pixel(0, 0)), 255);
  editor.chkAnimationTransClick(true);
  EXPECT_EQ(qAlpha(editor.StillImage().pixel(0, 0)), 0);
  // Undo brings back both the opaque pixel and the unticked box.
  editor.DispatchCommand(cmdUndo);
  EXPECT_EQ(qAlpha(editor.StillImage().pixel(0, 0)), 255);
  EXPECT_FALSE(editor.Controls().imageTransparency);
}

// Sends only KeyPress events with key code 0 and the character as text, so the box sees typed
// characters rather than named keys.
void Type(QWidget& box, const QString& text) {
  for (const QChar key : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QApplication::sendEvent(&box, &press);
  }
}

// A locale name for QLocale, the characters typed, and the value the box must hold afterwards.
struct TypedDelay {
  const char* locale;
  const char* typed;
  double value;
};

class DelayBoxTest : public ::testing::TestWithParam<TypedDelay> {};

// Either separator means a decimal point, in any locale; a value beyond
// the range becomes the nearest bound where the user sees it.
TEST_P(DelayBoxTest, ReadsWhatWasMeant) {
  TDelaySpinBox box;
  box.setLocale(QLocale(GetParam().locale));
  box.setDecimals(2);
  // The top bound is what the out-of-range case clamps to.
  box.setRange(0, 655.35);
  box.show();
  box.setFocus();
  // Selecting all makes the typed text replace the box's initial value instead of adding to it.
  box.selectAll();
  Type(box, GetParam().typed);
  // Interpreting, finishing the edit and pressing Return each commit the text, so the case passes
  // whichever path the box relies on.
  box.interpretText();
  emit box.editingFinished();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&box, &enter);
  EXPECT_DOUBLE_EQ(box.value(), GetParam().value) << box.text().toStdString();
  // The shown text must also read back as the same number under the box's own locale, so what the
  // user sees agrees with the value.
  EXPECT_EQ(box.locale().toDouble(box.text()), GetParam().value);
}

// A comma in "C" and a period in "de_DE" both act as the decimal point; 700 is above the range and
// becomes 655.35.
INSTANTIATE_TEST_SUITE_P(Table, DelayBoxTest,
                         ::testing::Values(TypedDelay{"C", "1.5", 1.5}, TypedDelay{"C", "1,5", 1.5},
                                           TypedDelay{"de_DE", "1,5", 1.5}, TypedDelay{"de_DE", "1.5", 1.5},
                                           TypedDelay{"C", "700", 655.35}, TypedDelay{"C", "0,07", 0.07}));

TEST(DelayBox, MixedShowsBlankUntilTheUserTypes) {
  TDelaySpinBox box;
  box.setDecimals(2);
  box.setValue(0.5);
  // Mixed blanks the text but keeps the value 0.5 underneath.
  box.SetMixed(true);
  EXPECT_EQ(box.text(), "");
  // Any step by the user clears the mixed state, and a number shows again.
  box.stepBy(1);
  EXPECT_FALSE(box.Mixed());
  EXPECT_FALSE(box.text().isEmpty());
}

} // namespace
} // namespace avuz

namespace avuz {
namespace {

// 400x100 in a 200x100 view scales by min(200/400, 100/100) = 0.5, giving 200x50 centred at y
// (100-50)/2 = 25. A 20x10 picture keeps scale 1 and sits at (90, 45); zoom 4 makes it 80x40 at
// (60, 30).
TEST(PreviewFit, APictureIsScaledDownToTheViewNeverUp) {
  TGifView view;
  view.resize(200, 100);
  view.SetImage(QImage(400, 100, QImage::Format_ARGB32));
  EXPECT_DOUBLE_EQ(view.ShownScale(), 0.5);
  EXPECT_EQ(view.PictureRect(), QRect(0, 25, 200, 50));
  view.SetImage(QImage(20, 10, QImage::Format_ARGB32));
  EXPECT_DOUBLE_EQ(view.ShownScale(), 1.0);
  EXPECT_EQ(view.PictureRect(), QRect(90, 45, 20, 10));
  view.SetZoom(4);
  EXPECT_EQ(view.PictureRect(), QRect(60, 30, 80, 40));
  // The panels around it do not follow the picture's size.
  EXPECT_EQ(view.sizeHint(), TGifView().sizeHint());
}

// At zoom 1, 400x300 in 100x80 is centred at ((100-400)/2, (80-300)/2) = (-150, -110). Panning
// stops where an edge of the picture meets the matching edge of the view; bottomRight is
// inclusive, hence 99, 79.
TEST(PreviewFit, AZoomedPictureLargerThanTheViewCanBeMovedToEachEdge) {
  TGifView view;
  view.resize(100, 80);
  view.SetImage(QImage(400, 300, QImage::Format_ARGB32));
  view.SetZoom(1);
  EXPECT_EQ(view.PictureRect(), QRect(-150, -110, 400, 300));
  view.PanBy(QPoint(1000, 1000));
  EXPECT_EQ(view.PictureRect().topLeft(), QPoint(0, 0));
  view.PanBy(QPoint(-2000, -2000));
  EXPECT_EQ(view.PictureRect().bottomRight(), QPoint(99, 79));

  // Dragging with the left button moves it by as much as the mouse.
  const auto send = [&view](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    // A press or release names LeftButton as the changed button, while a move names none and lists
    // the held button in buttons, as Qt events carry them.
    QMouseEvent event(type, at, view.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
  };
  send(QEvent::MouseButtonPress, {50, 40}, Qt::LeftButton);
  send(QEvent::MouseMove, {80, 50}, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {80, 50}, Qt::NoButton);
  // Pinned at bottom-right, the top-left is (-300, -220); the drag of (+30, +10) moves it to
  // (-270, -210).
  EXPECT_EQ(view.PictureRect().topLeft(), QPoint(-270, -210));
  QWheelEvent wheel({50, 40}, view.mapToGlobal(QPoint(50, 40)), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  // One wheel notch of 120 moves the picture down by 48 pixels, from -210 to -162.
  EXPECT_EQ(view.PictureRect().topLeft(), QPoint(-270, -162));

  // A picture that fits stays centred.
  view.SetZoom(0.25);
  view.PanBy(QPoint(30, 30));
  // At 0.25 the picture is 100x75 and fits, so it is centred at (0, (80-75)/2 = 2) and the pan is
  // ignored.
  EXPECT_EQ(view.PictureRect(), QRect(0, 2, 100, 75));
}

// A wide window gives its room to the captions, not to the delays.
TEST(FramesListColumns, TheCaptionsTakeTheRoomOfAWiderList) {
  TFramesList list;
  // The 60-character caption wants more room than the narrow list can give it.
  list.addTopLevelItem(new QTreeWidgetItem({"Frame 1 - " + QString(60, 'x') + ".gif", "660 x 666", "0.30 s"}));
  list.resize(500, 200);
  list.show();
  // Processing events lets the list lay out its columns for the new size before the widths are
  // read.
  QApplication::processEvents();
  const int narrow = list.columnWidth(0);
  const int delay = list.columnWidth(2);
  list.resize(1500, 200);
  QApplication::processEvents();
  // The whole 1000 extra pixels go to the caption column, and the three columns fill the viewport
  // exactly.
  EXPECT_EQ(list.columnWidth(0), narrow + 1000);
  EXPECT_EQ(list.columnWidth(1) + list.columnWidth(2), 120 + delay);
  EXPECT_EQ(list.columnWidth(0) + list.columnWidth(1) + list.columnWidth(2), list.viewport()->width());
}

TEST(PreviewFit, TheFloatingWindowStaysOnTheScreen) {
  // A tiny picture grows to 64x64, one that fits keeps its size, and a larger one shrinks inside
  // the screen less 40 in height while keeping its aspect ratio within 0.01.
  EXPECT_EQ(TfrmGifPreview::FittedSize(QSize(40, 30), QSize(1280, 1024)), QSize(64, 64));
  EXPECT_EQ(TfrmGifPreview::FittedSize(QSize(600, 400), QSize(1280, 1024)), QSize(600, 400));
  const QSize big = TfrmGifPreview::FittedSize(QSize(1920, 1080), QSize(1280, 1024));
  EXPECT_LE(big.width(), 1280);
  EXPECT_LE(big.height(), 1024 - 40);
  EXPECT_NEAR(double(big.width()) / big.height(), 1920.0 / 1080, 0.01);
}

} // namespace
} // namespace avuz

namespace avuz {
namespace {

TEST(ComposedStill, ShowsTheFrameOverTheFramesBeforeItAndIsRemembered) {
  test::ScriptedUserInterface ui;
  QTemporaryDir dir;
  // Frame 1 covers only the left half of frame 0, which it keeps.
  auto image = test::MakeAnimation(test::Recipe().Frames(2).Width(4).Height(2).Disposal(dcKeep));
  // Frame 1 becomes a 2x2 area at the origin whose two rows are filled with index 1.
  image->Frames()[1].SetPlacement(0, 0, 2, 2);
  image->Frames()[1].AllocateIndices();
  std::fill_n(image->Frames()[1].RowAt(0), 2, 1);
  std::fill_n(image->Frames()[1].RowAt(1), 2, 1);
  const QString path = dir.filePath("half.gif");
  test::WriteGif(*image, path);
  {
    // The block destroys this editor before a second one is made on the same ui.
    TAnimationEditor editor(ui);
    // With fresh settings, the composed still starts off.
    ASSERT_FALSE(editor.ShowComposed());
    ui.openAnswers.push_back(path);
    editor.DispatchCommand(cmdOpen);
    editor.lvFilesSelectItem(0, false);
    editor.lvFilesSelectItem(1, true);
    // Uncomposed, the still is only frame 1's own 2x2 area.
    EXPECT_EQ(editor.StillImage().size(), QSize(2, 2));
    editor.DispatchCommand(cmdShowComposed);
    // Composed, it has the 4x2 canvas: x 3 shows frame 0's index 0 and x 0 shows frame 1's index
    // 1. The 0xFFFFFF mask compares RGB only and ignores alpha.
    ASSERT_EQ(editor.StillImage().size(), QSize(4, 2));
    const TColor first = editor.Document().GlobalMap().ColorAt(0);
    const TColor second = editor.Document().GlobalMap().ColorAt(1);
    EXPECT_EQ(editor.StillImage().pixel(3, 0) & 0xFFFFFF,
              qRgb(GetRValue(first), GetGValue(first), GetBValue(first)) & 0xFFFFFF);
    EXPECT_EQ(editor.StillImage().pixel(0, 0) & 0xFFFFFF,
              qRgb(GetRValue(second), GetGValue(second), GetBValue(second)) & 0xFFFFFF);
  }
  TAnimationEditor again(ui);
  // The new editor starts with the choice made by the one before it; toggling it off is likewise
  // seen by a third editor.
  EXPECT_TRUE(again.ShowComposed());
  again.ToggleComposedStill();
  EXPECT_FALSE(TAnimationEditor(ui).ShowComposed());
}

} // namespace
} // namespace avuz
