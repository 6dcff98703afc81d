/*
 * Drives the main window through its actions, widgets and events with a scripted user interface
 * and GIF files written to a temporary folder. The fixture builds the window against the scripted
 * interface and points its stored geometry at that folder. Open writes an animation, queues its
 * path as the open dialog's answer and triggers the Open action. The tests check that the menus,
 * toolbar and popup follow the command table, and that the property widgets, the frame list and
 * its selection, playback, the floating preview, dropped files, closing, the stored window place,
 * the status bar, the progress window, the about box, recent files, zoom and the facts label
 * behave as the user sees them.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

#include <set>

#include "dialogs/about_form.h"
#include "app_fixtures.h"
#include "command_table.h"
#include "frames_list.h"
#include "gif/gif_graphic_control.h"
#include "gif_main_form.h"
#include "elided_label.h"
#include "gif_view.h"
#include "dialogs/progress_form.h"
#include "qt_user_interface.h"
#include "settings_store.h"

namespace avuz {
namespace {

using test::PumpUntil;
using test::Recipe;

class MainWindowTest : public ::testing::Test {
protected:
  // Members are built in declaration order, so ui and dir exist before window calls MakeWindow,
  // which needs both.
  test::ScriptedUserInterface ui;
  QTemporaryDir dir;
  std::unique_ptr<TfrmGifMain> window = MakeWindow();

  std::unique_ptr<TfrmGifMain> MakeWindow() {
    auto form = std::make_unique<TfrmGifMain>(ui);
    // Each test keeps its window place in its own temporary file, so positions stored by one test
    // cannot move the window of another.
    form->SetFormInfoFile(dir.filePath("forminfo.ini"));
    return form;
  }
  TAnimationEditor& Editor() { return window->Editor(); }
  template <typename Widget>
  Widget* Find(const char* name) {
    // A missing widget fails the test but still returns null, so callers that use the result at
    // once stop there with a crash.
    auto* widget = window->findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QString Open(const test::AnimationRecipe& recipe, const QString& name = "walk.gif") {
    // The scripted open dialog answers with this path, so triggering Open loads it just as the
    // menu item would.
    const QString path = dir.filePath(name);
    test::WriteGif(*test::MakeAnimation(recipe), path);
    ui.openAnswers.push_back(path);
    window->Action(cmdOpen)->trigger();
    return path;
  }
  // Tags of a menu's items, 0 for separators.
  static std::vector<int> Tags(const QList<QAction*>& actions) {
    // A separator has no tag, so it is recorded as 0; any other action carries its command tag in
    // data().
    std::vector<int> tags;
    for (QAction* action : actions)
      tags.push_back(action->isSeparator() ? 0 : action->data().toInt());
    return tags;
  }
  void PressInList(Qt::MouseButton button, int row) {
    QWidget* viewport = window->FramesList().viewport();
    // The press goes to the centre of the row's rectangle in viewport coordinates, with its global
    // position worked out from the same point.
    const QPoint at = window->FramesList().visualItemRect(window->FramesList().topLevelItem(row)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    // The release reports no buttons held, just as after a real click, so the list sees a whole
    // click.
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
  }
};

TEST_F(MainWindowTest, MenusToolbarAndPopupFollowTheCommandTable) {
  EXPECT_EQ(window->objectName(), "frmGifMain");
  // With no document open, the title ends in "[UNTITLED]".
  EXPECT_EQ(window->windowTitle(), "Velmaro RED Avuzidar Version 7.5 - [UNTITLED]");
  EXPECT_EQ(window->size(), QSize(940, 800));
  EXPECT_EQ(window->minimumSize(), QSize(535, 441));

  // The product's layout, written out here rather than taken from the
  // tables the window is built from.
  const std::vector<std::pair<QString, std::vector<int>>> expectedMenus = {
      {"&File", {101, 0, 102, 109, 0, 104, 105, 0, 106, 108, 0, 107, 0, 103}},
      {"&Edit", {206, 207, 0, 203, 0, 201, 202, 0, 204, 205}},
      {"&View", {302, 303, 304, 0, 301, 309, 0, 305, 306, 307, 308}},
      {"&Tools", {401, 402, 0, 403, 0, 404}},
      {"&Help", {501, 504, 0, 502}},
  };
  const QList<QAction*> menus = window->menuBar()->actions();
  ASSERT_EQ(menus.size(), qsizetype(expectedMenus.size()));
  for (int i = 0; i < int(menus.size()); ++i) {
    EXPECT_EQ(menus[i]->text(), expectedMenus[std::size_t(i)].first);
    EXPECT_EQ(Tags(menus[i]->menu()->actions()), expectedMenus[std::size_t(i)].second);
  }
  // The popup repeats the frame commands of the Edit menu, without undo and redo.
  EXPECT_EQ(Tags(window->FramesPopup().actions()), (std::vector<int>{203, 0, 201, 202, 0, 204, 205}));
  // The Save drop-down holds the save variants and two Tools commands, and clicking the button
  // itself runs Save.
  EXPECT_EQ(Tags(window->SaveDropDown().menu()->actions()), (std::vector<int>{104, 105, 0, 106, 108, 0, 403, 404}));
  EXPECT_EQ(window->SaveDropDown().defaultAction(), window->Action(cmdSave));

  auto* toolbar = window->findChild<QToolBar*>("ToolBar");
  ASSERT_NE(toolbar, nullptr);
  std::vector<int> toolbarTags;
  // The Save drop-down sits on the toolbar as a widget, so its entry is found by its widget and
  // not by the action's data.
  for (QAction* action : toolbar->actions()) {
    if (action->isSeparator())
      toolbarTags.push_back(0);
    else if (toolbar->widgetForAction(action) == &window->SaveDropDown())
      toolbarTags.push_back(cmdSave);
    else
      toolbarTags.push_back(action->data().toInt());
  }
  // 104 stands for the Save drop-down.
  EXPECT_EQ(toolbarTags, (std::vector<int>{101, 0, 102, 0, 104, 0, 206, 207, 0, 201, 202, 0, 204, 205, 0, 301, 0, 302, 303, 304}));

  // Every command in the table must have an action whose caption, shortcuts and hint texts come
  // from its entry, and which is visible.
  for (const CommandInfo& command : CommandTable()) {
    QAction* action = window->Action(command.tag);
    EXPECT_EQ(action->text(), command.caption);
    EXPECT_EQ(action->shortcuts(), CommandShortcuts(command)) << command.tag;
    EXPECT_EQ(action->statusTip(), CommandHint(command.caption));
    EXPECT_EQ(action->toolTip(), CommandHint(command.caption));
    EXPECT_TRUE(action->isVisible()) << command.tag;
  }
  // Only the Flash save starts disabled; AVI import is expected to be enabled.
  for (int tag : {cmdSaveAsFlash})
    EXPECT_FALSE(window->Action(tag)->isEnabled()) << tag;
  EXPECT_TRUE(window->Action(cmdImportAvi)->isEnabled());
}

TEST_F(MainWindowTest, EveryCommandIsReachableWithoutAMouse) {
  // A menu of the menu bar (Alt and the arrow keys) or a shortcut.
  std::set<int> inMenus;
  // The items of every menu-bar menu are collected, since Alt and the arrow keys reach each of
  // them.
  for (QAction* menu : window->menuBar()->actions())
    for (QAction* item : menu->menu()->actions())
      inMenus.insert(item->data().toInt());
  for (const CommandInfo& command : CommandTable())
    EXPECT_TRUE(inMenus.count(command.tag) || !window->Action(command.tag)->shortcuts().isEmpty()) << command.tag;
}

TEST_F(MainWindowTest, WidgetsMirrorAnOpenedFile) {
  EXPECT_FALSE(Find<QWidget>("pnlProperties")->isEnabled());
  EXPECT_FALSE(window->PreviewPages().isEnabled());
  EXPECT_FALSE(window->Action(cmdSave)->isEnabled());

  // A delay of 25 hundredths shows as 0.25 seconds, and a repeat count of 3 shows as 4 play times:
  // the box counts the first pass too.
  const QString path = Open(Recipe().Frames(3).Delays({25, 10, 10}).Repeat(3).Disposal(dcBackground));
  EXPECT_EQ(window->windowTitle(), "Velmaro RED Avuzidar Version 7.5 - " + path);
  ASSERT_EQ(window->FramesList().topLevelItemCount(), 3);
  EXPECT_EQ(window->FramesList().topLevelItem(1)->text(0), "Frame 2 - walk.gif");
  // The second column gives the frame's size as width x height.
  EXPECT_EQ(window->FramesList().topLevelItem(1)->text(1), "4 x 3");
  EXPECT_TRUE(window->FramesList().topLevelItem(0)->isSelected());
  EXPECT_TRUE(Find<QWidget>("pnlProperties")->isEnabled());
  EXPECT_TRUE(window->Action(cmdSave)->isEnabled());
  EXPECT_TRUE(window->Action(cmdPlay)->isEnabled());
  EXPECT_FALSE(window->Action(cmdPause)->isEnabled());
  EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>("spinDelay")->value(), 0.25);
  EXPECT_EQ(Find<QComboBox>("cboDisposal")->currentText(), "Background");
  EXPECT_TRUE(Find<QRadioButton>("optLoopSpecified")->isChecked());
  EXPECT_EQ(Find<QSpinBox>("spinPlayTimes")->value(), 4);
  EXPECT_TRUE(Find<QSpinBox>("spinPlayTimes")->isEnabled());
  EXPECT_EQ(Find<QSpinBox>("spinPlayTimes")->maximum(), 65536);
  EXPECT_FALSE(Find<QCheckBox>("chkAnimationTrans")->isChecked());
  EXPECT_FALSE(Find<QWidget>("shpTransColor")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("btnSelectTransColor")->isEnabled());
  EXPECT_EQ(window->PreviewPages().tabText(0), "Preview - Frame 1");
  EXPECT_EQ(window->StillPreview().PictureSize(), QSize(4, 3));
  EXPECT_FALSE(Editor().Modified());
}

TEST_F(MainWindowTest, ATypedDelayCountsWithoutEnterAndEveryDisposalChoiceApplies) {
  const QString path = Open(Recipe().Frames(3).Delays({30, 30, 30}).Disposal(dcKeep));
  auto* delay = Find<QDoubleSpinBox>("spinDelay");
  delay->setFocus();
  delay->selectAll();
  // Key events type "1.25" into the selected text one character at a time, and Enter is never
  // pressed.
  for (const QChar key : QString("1.25")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QApplication::sendEvent(delay, &press);
  }
  // Saved while the box still has the focus.
  window->Action(cmdSave)->trigger();
  // The value typed while the box still had focus is saved as 125 hundredths.
  EXPECT_EQ(test::ReadGif(path)->Frames()[0].ControlBlock()->Delay(), 125);

  // Frame 2 restores to previous; with all selected the frames differ and
  // the box shows no item; choosing "Don't Remove" applies it to all.
  window->FramesList().topLevelItem(0)->setSelected(false);
  window->FramesList().topLevelItem(1)->setSelected(true);
  // Emitting activated stands for a user's pick from the list; setting the index alone would not
  // count as a user change.
  emit Find<QComboBox>("cboDisposal")->activated(dcPrevious);
  ASSERT_EQ(Editor().Document().Frames()[1].ControlBlock()->Disposal(), dcPrevious);
  window->Action(cmdSelectAll)->trigger();
  // With all frames selected, frame 2 differs from the others, so the box shows no item at all.
  ASSERT_EQ(Find<QComboBox>("cboDisposal")->currentIndex(), -1);
  emit Find<QComboBox>("cboDisposal")->activated(dcKeep);
  window->Action(cmdSave)->trigger();
  EXPECT_EQ(test::ReadGif(path)->Frames()[1].ControlBlock()->Disposal(), dcKeep);
}

TEST_F(MainWindowTest, ShrinkingTheSelectionToOneRowShowsThatRow) {
  Open(Recipe().Frames(3).Delays({10, 20, 30}));
  window->Action(cmdSelectAll)->trigger();
  // With all three selected, the box shows 0.30, the delay of the third frame.
  EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>("spinDelay")->value(), 0.30);
  window->FramesList().topLevelItem(1)->setSelected(false);
  window->FramesList().topLevelItem(2)->setSelected(false);
  EXPECT_EQ(window->PreviewPages().tabText(0), "Preview - Frame 1");
  // With only row 0 left selected, both the preview caption and the box move to frame 1.
  EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>("spinDelay")->value(), 0.10);
}

TEST_F(MainWindowTest, TheListHoldsTheSelectedRowsAsRuns) {
  Open(Recipe().Frames(8));
  TFramesList& list = window->FramesList();
  auto selectedRows = [&] {
    std::vector<int> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
      if (list.topLevelItem(i)->isSelected())
        rows.push_back(i);
    return rows;
  };
  // A range per row in the selection model made every later change cost
  // all of them: seconds for a thousand frames.
  window->Action(cmdSelectAll)->trigger();
  EXPECT_EQ(selectedRows(), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
  // Select All gives one range over the eight rows instead of eight ranges of one row.
  EXPECT_EQ(list.selectionModel()->selection().size(), 1);

  // Deselecting rows 0, 3, 4 and 6 leaves 1, 2, 5 and 7, held as three runs: 1 to 2, 5, and 7.
  Editor().lvFilesSelectItems({0, 3, 4, 6}, false);
  EXPECT_EQ(selectedRows(), std::vector<int>({1, 2, 5, 7}));
  EXPECT_EQ(list.selectionModel()->selection().size(), 3);
  EXPECT_EQ(list.selectionModel()->selectedRows().size(), 4);

  // Undo brings back the selection of the step, in the list too.
  Find<QDoubleSpinBox>("spinDelay")->setValue(0.5);
  window->Action(cmdSelectAll)->trigger();
  window->Action(cmdUndo)->trigger();
  EXPECT_EQ(selectedRows(), std::vector<int>({1, 2, 5, 7}));
  EXPECT_EQ(list.selectionModel()->selection().size(), 3);
}

TEST_F(MainWindowTest, UserChangesReachTheDocument) {
  const QString path = Open(Recipe().Frames(3).Repeat(std::nullopt).Disposal(dcKeep));
  // Select rows 1 and 2 in the list itself.
  window->FramesList().topLevelItem(0)->setSelected(false);
  window->FramesList().topLevelItem(1)->setSelected(true);
  window->FramesList().topLevelItem(2)->setSelected(true);
  EXPECT_EQ(Editor().SelectedCount(), 2);
  // The preview shows the last selected frame, and its caption counts the selection.
  EXPECT_EQ(window->PreviewPages().tabText(0), "Preview - Frame 3 (2 selected)");

  // The delay and disposal apply only to the two selected frames; the first frame keeps its delay
  // of 10 hundredths.
  Find<QDoubleSpinBox>("spinDelay")->setValue(0.75);
  Find<QComboBox>("cboDisposal")->setCurrentIndex(3);
  emit Find<QComboBox>("cboDisposal")->activated(3);
  Find<QRadioButton>("optLoopSpecified")->click();
  // With a stored repeat count that is play times minus one, 3 plays are saved as 2 repeats.
  Find<QSpinBox>("spinPlayTimes")->setValue(3);
  Find<QCheckBox>("chkAnimationTrans")->click();
  EXPECT_TRUE(Find<QWidget>("shpTransColor")->isEnabled());

  window->Action(cmdSave)->trigger();
  auto saved = test::ReadGif(path);
  EXPECT_EQ(saved->Frames()[0].ControlBlock()->Delay(), 10);
  EXPECT_EQ(saved->Frames()[1].ControlBlock()->Delay(), 75);
  EXPECT_EQ(saved->Frames()[2].ControlBlock()->Delay(), 75);
  EXPECT_EQ(test::StoredRepeatCount(*saved), 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(saved->Frames()[i].HasTransparency()) << i;
    EXPECT_EQ(saved->Frames()[i].ControlBlock()->Disposal(), dcBackground) << i;
  }
  EXPECT_TRUE(window->FramesList().topLevelItem(0)->isSelected());
  EXPECT_FALSE(window->FramesList().topLevelItem(1)->isSelected());
}

TEST_F(MainWindowTest, ActionsRunTheirCommands) {
  Open(Recipe().Frames(3));
  window->Action(cmdSelectAll)->trigger();
  EXPECT_EQ(Editor().SelectedCount(), 3);
  // With every frame selected, there is nowhere to move them down to.
  EXPECT_FALSE(window->Action(cmdMoveDown)->isEnabled());
  // Removing every frame is refused with a message and nothing is removed.
  window->Action(cmdRemoveFrame)->trigger();
  EXPECT_EQ(ui.MessageTexts(), QStringList("The image must have at least one frame."));
  window->FramesList().topLevelItem(0)->setSelected(false);
  window->FramesList().topLevelItem(1)->setSelected(false);
  // Only row 2 is left selected, so one frame goes, and the row now at 1 is selected and
  // renumbered as Frame 2.
  window->Action(cmdRemoveFrame)->trigger();
  EXPECT_EQ(window->FramesList().topLevelItemCount(), 2);
  EXPECT_EQ(window->FramesList().topLevelItem(1)->text(0), "Frame 2 - walk.gif");
  EXPECT_TRUE(window->FramesList().topLevelItem(1)->isSelected());
  // Moving the selected row up carries the selection to row 0.
  window->Action(cmdMoveUp)->trigger();
  EXPECT_TRUE(window->FramesList().topLevelItem(0)->isSelected());
  window->Action(cmdAbout)->trigger();
  EXPECT_EQ(ui.aboutBoxes, 1);
}

// Cancelling the wizard of New leaves an empty document that offers
// nothing to play and no step to undo; while the wizard runs, the window
// already shows the cleared document.
TEST_F(MainWindowTest, ACancelledNewLeavesNothingToPlayOrUndo) {
  Open(Recipe().Frames(3));
  Find<QCheckBox>("chkAnimationTrans")->click();
  window->Action(cmdPlay)->trigger();
  ui.questionAnswers.push_back(UserInterface::Answer::No);
  // The callback runs while the wizard is up, so it checks the window state of that moment before
  // returning an empty answer, which cancels the wizard.
  ui.onWizard = [&]() -> std::optional<UserInterface::NewAnimationChoices> {
    EXPECT_FALSE(window->Action(cmdUndo)->isEnabled());
    EXPECT_EQ(Find<QLabel>("lblFacts")->text(), "");
    return std::nullopt;
  };
  window->Action(cmdNew)->trigger();
  EXPECT_EQ(window->FramesList().topLevelItemCount(), 0);
  // Undo, redo and the playback commands all end up disabled on the empty document.
  for (const int tag : {int(cmdUndo), int(cmdRedo), int(cmdPlay), int(cmdPause), int(cmdFirstFrame)})
    EXPECT_FALSE(window->Action(tag)->isEnabled()) << tag;
}

TEST_F(MainWindowTest, MousePressesDecideRemoveAndOpenThePopup) {
  Open(Recipe().Frames(1));
  window->show();
  EXPECT_TRUE(window->Action(cmdRemoveFrame)->isEnabled());
  // A left press on the only row turns Remove off.
  PressInList(Qt::LeftButton, 0);
  EXPECT_FALSE(window->Action(cmdRemoveFrame)->isEnabled());
  // A right press on the row opens the frames popup.
  PressInList(Qt::RightButton, 0);
  EXPECT_TRUE(window->FramesPopup().isVisible());
  // The popup is hidden so it does not stay open after the test.
  window->FramesPopup().hide();
}

TEST_F(MainWindowTest, TheMenuKeyOpensThePopupAtTheCurrentRow) {
  Open(Recipe().Frames(3));
  window->show();
  QTreeWidget& list = window->FramesList();
  list.setCurrentItem(list.topLevelItem(2));
  // A context menu event from the keyboard has no useful position, so the popup must place itself
  // by the current row.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), list.viewport()->mapToGlobal(QPoint(0, 0)));
  QApplication::sendEvent(list.viewport(), &key);
  ASSERT_TRUE(window->FramesPopup().isVisible());
  // The popup opens at the bottom-left corner of row 2's rectangle, in screen coordinates.
  EXPECT_EQ(window->FramesPopup().pos(),
            list.viewport()->mapToGlobal(list.visualItemRect(list.topLevelItem(2)).bottomLeft()));
  window->FramesPopup().hide();
}

TEST_F(MainWindowTest, PlaybackAnimatesInTheWindow) {
  Open(Recipe().Frames(3).Width(30).Height(20).Delays({3, 3, 3}).Repeat(0));
  window->show();
  window->Action(cmdPlay)->trigger();
  // While playing, the playback view takes the place of the still view.
  EXPECT_TRUE(window->PlaybackPreview().isVisible());
  EXPECT_FALSE(window->StillPreview().isVisible());
  QStringList captions;
  // Events are pumped until four distinct "Playing Frame" captions are seen, which with three
  // frames means the animation went round again.
  ASSERT_TRUE(PumpUntil([&] {
    const QString caption = window->PreviewPages().tabText(0);
    if (captions.isEmpty() || captions.back() != caption)
      captions.append(caption);
    return captions.filter("Playing Frame").size() >= 4;
  }));
  EXPECT_TRUE(captions.contains("Playing Frame 2 of 3"));
  EXPECT_TRUE(window->Action(cmdPause)->isEnabled());
  // Pause brings back the still view showing frame 1.
  window->Action(cmdPause)->trigger();
  EXPECT_FALSE(window->PlaybackPreview().isVisible());
  EXPECT_TRUE(window->StillPreview().isVisible());
  EXPECT_EQ(window->PreviewPages().tabText(0), "Preview - Frame 1");
}

TEST_F(MainWindowTest, TheFloatingPreviewWindow) {
  Open(Recipe().Frames(2).Width(40).Height(30));
  window->show();
  window->Action(cmdTogglePreview)->trigger();
  TfrmGifPreview* preview = window->PreviewWindow();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->windowTitle(), "Preview");
  EXPECT_TRUE(preview->isVisible());
  // The floating preview shows the picture at its full 40 by 30.
  EXPECT_EQ(preview->ImagePreview().PictureSize(), QSize(40, 30));
  window->Action(cmdTogglePreview)->trigger();
  EXPECT_FALSE(preview->isVisible());
  window->Action(cmdTogglePreview)->trigger();
  EXPECT_TRUE(preview->isVisible());
  // Closing the preview marks its state Absent at once, but the window object only goes away
  // later, once pending events have run.
  preview->close();
  EXPECT_EQ(Editor().PreviewWindowState(), TPreviewWindowState::Absent);
  ASSERT_TRUE(PumpUntil([&] { return window->PreviewWindow() == nullptr; }));
}

TEST_F(MainWindowTest, DroppedFilesOpenAfterTheTimer) {
  window->show();
  EXPECT_TRUE(window->acceptDrops());
  const QString path = dir.filePath("dropped.gif");
  test::WriteGif(*test::MakeAnimation(Recipe().Frames(2)), path);
  QMimeData data;
  // The text file comes first, so the GIF is only picked if the window skips names it cannot open.
  data.setUrls({QUrl::fromLocalFile(dir.filePath("readme.txt")), QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  // The drop only records the file; the list stays empty until a timer opens it.
  EXPECT_EQ(Editor().PendingDropFile(), path);
  EXPECT_EQ(window->FramesList().topLevelItemCount(), 0);
  ASSERT_TRUE(PumpUntil([&] { return window->FramesList().topLevelItemCount() == 2; }));
  EXPECT_EQ(Editor().FileName(), path);
}

TEST_F(MainWindowTest, ClosingAsksAndSavesTheGeometry) {
  Open(Recipe().Frames(2));
  window->show();
  Find<QDoubleSpinBox>("spinDelay")->setValue(0.5);
  // Cancel on the question about unsaved changes refuses the close, so the window stays visible.
  ui.questionAnswers.push_back(UserInterface::Answer::Cancel);
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  window->Action(cmdTogglePreview)->trigger();

  // No discards the changes, so Exit closes the window and takes the open preview window with it.
  ui.questionAnswers.push_back(UserInterface::Answer::No);
  window->Action(cmdExit)->trigger();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(Editor().PreviewWindowState(), TPreviewWindowState::Absent);
  const QString file = dir.filePath("forminfo.ini");
  // The stored state is 0, and Right minus Left equals the window width.
  EXPECT_EQ(ReadIniInteger(file, "frmGifMainPosition", "State", -1), 0);
  EXPECT_EQ(ReadIniInteger(file, "frmGifMainPosition", "Right", -1) -
                ReadIniInteger(file, "frmGifMainPosition", "Left", -1),
            window->width());
}

TEST_F(MainWindowTest, TheSavedPlaceIsTakenOnceWhenFirstShown) {
  const QString file = dir.filePath("forminfo.ini");
  // Left 30 and Right 630 give a width of 600; Top 40 and Bottom 540 give a height of 500.
  WriteIniInteger(file, "frmGifMainPosition", "Left", 30);
  WriteIniInteger(file, "frmGifMainPosition", "Top", 40);
  WriteIniInteger(file, "frmGifMainPosition", "Right", 630);
  WriteIniInteger(file, "frmGifMainPosition", "Bottom", 540);
  window->show();
  EXPECT_EQ(window->geometry(), QRect(30, 40, 600, 500));
  // The window is moved and activated; hiding and showing it again must keep the new place, since
  // the stored one is only taken on the first show.
  window->setGeometry(50, 60, 560, 480);
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(window.get(), &activate);
  window->hide();
  window->show();
  EXPECT_EQ(window->geometry(), QRect(50, 60, 560, 480));
}

TEST_F(MainWindowTest, WithoutASavedPlaceTheWindowIsCentred) {
  window->show();
  const QRect area = window->screen()->availableGeometry();
  // With no stored place, the window is centred on the screen's available area: x is the area's
  // left edge plus half of the width the window leaves over.
  EXPECT_EQ(window->x(), area.x() + (area.width() - window->width()) / 2);
}

TEST_F(MainWindowTest, StatusBarPanelsAndProgress) {
  // The three status panels start at fixed widths of 20, 225 and 50.
  EXPECT_EQ(window->StatusPanel(0).width(), 20);
  EXPECT_EQ(window->StatusPanel(1).width(), 225);
  EXPECT_EQ(window->StatusPanel(2).width(), 50);
  Editor().SetStatusText("3 frames", 2);
  EXPECT_EQ(window->StatusPanel(2).text(), "3 frames");
  window->show();
  EXPECT_FALSE(window->ProgressBar().isVisible());
  // Starting shows the bar, running sets its value, and ending hides it and resets the value to 0.
  Editor().ShowProgress(TProgressStage::psStarting, 0);
  EXPECT_TRUE(window->ProgressBar().isVisible());
  Editor().ShowProgress(TProgressStage::psRunning, 40);
  EXPECT_EQ(window->ProgressBar().value(), 40);
  Editor().ShowProgress(TProgressStage::psEnding, 100);
  EXPECT_FALSE(window->ProgressBar().isVisible());
  EXPECT_EQ(window->ProgressBar().value(), 0);
}

TEST_F(MainWindowTest, TheThirdStatusPanelShowsItsWholeMessage) {
  Open(Recipe().Frames(2));
  window->show();
  for (const QString& message : {QString("Initializing GIF for Flash Movie conversion, one moment please..."),
                                 QString("Reading and updating GIF animation window, one moment please...")}) {
    // Each long message must fit in the third panel's contents at its full text width.
    Editor().SetStatusText(message, 2);
    QApplication::processEvents();
    QLabel& panel = window->StatusPanel(2);
    EXPECT_GE(panel.contentsRect().width(), panel.fontMetrics().horizontalAdvance(message)) << message.toStdString();
  }
  // Clearing the message returns the panel to its 50 starting width.
  Editor().SetStatusText("", 2);
  QApplication::processEvents();
  EXPECT_EQ(window->StatusPanel(2).width(), 50);
}

TEST(ProgressWindow, HasItsControlsAndCancels) {
  TfrmProgress progress;
  // The progress window has no frame and is not modal, so the caller's event loop keeps running.
  EXPECT_EQ(progress.size(), QSize(292, 98));
  EXPECT_TRUE(progress.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(progress.isModal());
  EXPECT_EQ(progress.ProgressBar().maximum(), 100);
  EXPECT_TRUE(progress.ProgressLabel().isHidden());
  EXPECT_EQ(progress.CancelButton().text(), "Cancel");
  EXPECT_TRUE(progress.CancelButton().isDefault());
  progress.show();
  EXPECT_FALSE(progress.Cancelled());
  // Cancel sets the flag the caller polls, rejects the dialog and hides it.
  progress.CancelButton().click();
  EXPECT_TRUE(progress.Cancelled());
  EXPECT_EQ(progress.result(), QDialog::Rejected);
  EXPECT_FALSE(progress.isVisible());
}

TEST(ProgressWindow, ALongStepTextShowsItsBothEnds) {
  TfrmProgress progress;
  progress.show();
  // The 80 x characters make the step text too wide for the label.
  const QString name = "Preparing " + QString(80, 'x') + ".avi for AVI to GIF import...";
  for (const QString& text : {QString("Reading AVI frames..."), name}) {
    progress.SetStepText(text);
    QApplication::processEvents();
    const QLabel& label = progress.FileNameLabel();
    // The shown text always fits the label; a short text shows whole, while the long one keeps its
    // start and its closing "..." and has its middle cut.
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), label.contentsRect().width()) << text.toStdString();
    EXPECT_TRUE(label.text().startsWith("Preparing") || label.text() == text);
    EXPECT_TRUE(label.text().endsWith("..."));
    // A tooltip holds the whole text only when part of it was cut.
    EXPECT_EQ(label.toolTip(), text == name ? text : QString());
  }
}

// The main window is disabled while the window is up, yet the window keeps
// Cancel live and, as the main window's own, stays above it: a click on the
// main window must not bury the only way out of a long import.
TEST(ProgressWindow, BelongsToTheDisabledMainWindowAndKeepsCancel) {
  QWidget owner;
  owner.show();
  QtUserInterface ui(&owner);
  // Finds a visible progress form among the top-level widgets, or null when none is shown.
  const auto shownForm = [] {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* form = qobject_cast<TfrmProgress*>(window); form && form->isVisible())
        return form;
    return static_cast<TfrmProgress*>(nullptr);
  };
  {
    // The window lives only inside this block; when it is destroyed at the block's end, the owner
    // is enabled again and the form is gone.
    const std::unique_ptr<UserInterface::ProgressWindow> window = ui.ShowProgressWindow("Preparing clip.avi...");
    TfrmProgress* form = shownForm();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_EQ(form->parentWidget(), &owner);
    EXPECT_TRUE(form->isWindow());
    EXPECT_TRUE(form->CancelButton().isEnabled());
    EXPECT_FALSE(window->Cancelled());
    form->CancelButton().click();
    EXPECT_TRUE(window->Cancelled());
  }
  EXPECT_TRUE(owner.isEnabled());
  EXPECT_EQ(shownForm(), nullptr);
}

TEST(AboutBox, TitleAndHeading) {
  TfrmAboutRedAvuzidar about;
  EXPECT_EQ(about.windowTitle(), "About Velmaro RED Avuzidar");
  auto* heading = about.findChild<QLabel*>("lblHeading");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->text(), "Velmaro RED Avuzidar 7.5");
}

TEST(AboutBox, EveryLineOfItsTextShows) {
  TfrmAboutRedAvuzidar about;
  about.show();
  QApplication::processEvents();
  // Labels without text are skipped; each other label must be at least as tall as its text needs
  // at its width, and as its size hint.
  for (QLabel* label : about.findChildren<QLabel*>()) {
    if (label->text().isEmpty())
      continue;
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    EXPECT_GE(label->height(), label->sizeHint().height()) << label->text().toStdString();
  }
}

} // namespace
} // namespace avuz

namespace avuz {
namespace {

// Reuses the main window fixture for the tests below.
class MainWindowExtrasTest : public MainWindowTest {};

TEST_F(MainWindowExtrasTest, RecentFileNamesShowAsTheyAreAndFitTheScreen) {
  const QString ampersand = Open(Recipe().Frames(1), "Tom & Jerry.gif");
  // The long name is opened last, so it is first in the recent menu and the ampersand name is
  // second.
  const QString longName = Open(Recipe().Frames(1), QString(240, 'x') + ".gif");
  QMenu* recent = window->Action(cmdOpenRecent)->menu();
  ASSERT_GE(recent->actions().size(), 2);
  // An ampersand is no mnemonic: it shows as itself.
  EXPECT_EQ(recent->actions()[1]->text(), "Tom && Jerry.gif");
  const QString shown = recent->actions()[0]->text();
  // The long name is cut in the middle to 480 pixels or less, keeping its start and its ".gif"
  // end, and the tooltip gives the whole absolute path.
  EXPECT_LE(recent->fontMetrics().horizontalAdvance(shown), 480);
  EXPECT_TRUE(shown.startsWith("xxx") && shown.endsWith("x.gif")) << shown.toStdString();
  EXPECT_EQ(recent->actions()[0]->toolTip(), QFileInfo(longName).absoluteFilePath());
  // Triggering the item opens the real file, not the shown text.
  recent->actions()[1]->trigger();
  EXPECT_EQ(Editor().FileName(), QFileInfo(ampersand).absoluteFilePath());
}

TEST_F(MainWindowExtrasTest, ZoomStepsFromWhatIsShownAndFitsAgain) {
  Open(Recipe().Frames(2).Width(40).Height(30));
  window->show();
  TGifView& still = window->StillPreview();
  // The 40 by 30 picture starts shown at a scale of 1.
  ASSERT_DOUBLE_EQ(still.ShownScale(), 1.0);
  // Zoom In steps from 1 to 1.5 to 2, and Zoom Out goes back to 1.5.
  window->Action(cmdZoomIn)->trigger();
  EXPECT_DOUBLE_EQ(still.Zoom(), 1.5);
  window->Action(cmdZoomIn)->trigger();
  EXPECT_DOUBLE_EQ(still.Zoom(), 2);
  window->Action(cmdZoomOut)->trigger();
  EXPECT_DOUBLE_EQ(still.Zoom(), 1.5);
  // Fit sets Zoom to 0, and Actual Size sets it back to 1.
  window->Action(cmdFitPreview)->trigger();
  EXPECT_DOUBLE_EQ(still.Zoom(), 0);
  window->Action(cmdActualSize)->trigger();
  EXPECT_DOUBLE_EQ(still.Zoom(), 1);
}

TEST_F(MainWindowExtrasTest, FactsTooLongForTheStatusBarEndInAnEllipsisAndShowWholeInTheTip) {
  Open(Recipe().Frames(3).Delays({10, 20, 0}).Width(40).Height(30).Repeat(0), QString(40, 'x') + ".gif");
  // The smallest window size, with a 40-character file name, makes the facts text wider than the
  // label.
  window->resize(window->minimumSize());
  window->show();
  QApplication::processEvents();
  auto* facts = window->findChild<TElidedLabel*>("lblFacts");
  ASSERT_NE(facts, nullptr);
  const QString whole = Editor().DocumentFacts();
  ASSERT_EQ(facts->text(), whole);
  // The window at its smallest has no room for them all.
  ASSERT_GT(facts->fontMetrics().horizontalAdvance(whole), facts->contentsRect().width());
  const QString shown = facts->ShownText();
  // The shown text ends in a single ellipsis character and fits the label, while the whole text
  // opens the tooltip, followed by a line break.
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_LE(facts->fontMetrics().horizontalAdvance(shown), facts->contentsRect().width());
  EXPECT_TRUE(facts->toolTip().startsWith(whole + "\n")) << facts->toolTip().toStdString();
  // Given the room, they show whole.
  window->resize(1600, 505);
  QApplication::processEvents();
  EXPECT_EQ(facts->ShownText(), whole);
}

// A tall frame after a wide one: its caption starts where the others do.
TEST_F(MainWindowExtrasTest, CaptionsLineUpWhateverTheFramesShapes) {
  auto image = test::MakeAnimation(Recipe().Frames(3).Width(80).Height(80));
  // The first frame is made wide, 80 by 40, and the second tall, 20 by 80, inside the 80 by 80
  // animation.
  image->Frames()[0].SetPlacement(0, 0, 80, 40);
  image->Frames()[1].SetPlacement(0, 0, 20, 80);
  const QString path = dir.filePath("shapes.gif");
  test::WriteGif(*image, path);
  ui.openAnswers.push_back(path);
  window->Action(cmdOpen)->trigger();
  window->show();
  TFramesList& list = window->FramesList();
  // Thumbnails arrive later, so events are pumped until all three rows have an icon.
  ASSERT_TRUE(test::PumpUntil([&] {
    for (int row = 0; row < 3; ++row)
      if (list.topLevelItem(row)->icon(0).isNull())
        return false;
    return true;
  }));
  // The view leaves the icon's width before the caption.
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(list.topLevelItem(row)->icon(0).actualSize(list.iconSize()).width(), TFramesList::kThumbnailExtent)
        << row;
}

TEST_F(MainWindowExtrasTest, RecentFilesAndTheFactsOfTheAnimation) {
  const QString first = Open(Recipe().Frames(3).Delays({10, 20, 0}).Width(40).Height(30).Repeat(0));
  // The facts label starts with the frame count, the size, the time of one pass and the loop
  // setting.
  EXPECT_TRUE(window->findChild<QLabel*>("lblFacts")->text().startsWith(
      "3 frames, 40 x 30, 0.40 s per pass, loops forever, "));
  const QString second = Open(Recipe().Frames(2), "second.gif");
  ASSERT_GE(Editor().RecentFiles().size(), 2);
  // The newest file is first in the list, stored as an absolute path.
  EXPECT_EQ(Editor().RecentFiles()[0], QFileInfo(second).absoluteFilePath());
  EXPECT_EQ(Editor().RecentFiles()[1], QFileInfo(first).absoluteFilePath());
  QMenu* recent = window->Action(cmdOpenRecent)->menu();
  ASSERT_NE(recent, nullptr);
  ASSERT_GE(recent->actions().size(), 2);
  // The menu item shows only the file name.
  EXPECT_EQ(recent->actions()[1]->text(), "walk.gif");
  recent->actions()[1]->trigger();
  EXPECT_EQ(Editor().FileName(), first);
  // Reopening from the menu moves that file back to the front of the list.
  EXPECT_EQ(Editor().RecentFiles()[0], QFileInfo(first).absoluteFilePath());
}

} // namespace
} // namespace avuz
