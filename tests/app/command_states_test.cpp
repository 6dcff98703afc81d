/*
 * Checks, for each editor state, which commands are allowed and which panels are enabled, then the
 * command table's captions, shortcuts and hints, and then how a mouse press on the frame list
 * affects Remove Frame. Each StateCase row is arranged through EditorTest and compared flag by
 * flag with CommandAllowed, PropertiesEnabled and FramePropertiesEnabled. For a subset of
 * commands, CommandEnabled must match CommandAllowed, and another subset must always be enabled.
 */
#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "command_table.h"

namespace avuz {
namespace {

using test::Recipe;

// Untitled opens nothing; every other scenario opens three frames, except OneFrame, and then
// changes the selection or starts playing.
enum class Scenario { Untitled, ThreeFrames, OneFrame, NothingSelected, MiddleSelected, LastSelected, TwoSelected, Playing };

// What the state allows: Play, Pause, First, Save, Save As, Flash/Frames,
// HTML/Optimize, Remove, Insert, Up, Down, panel, delay and disposal.
struct StateCase {
  const char* name;
  Scenario scenario;
  // The flash flag is checked against both Save As Flash and Save Frames, and the html flag
  // against both Get HTML Code and Optimize.
  bool play, pause, first, save, saveAs, flash, html, remove, insert, up, down, panel, frameControls;
};

class CommandStatesTest : public test::EditorTest, public ::testing::WithParamInterface<StateCase> {
protected:
  void Arrange(Scenario scenario) {
    switch (scenario) {
    case Scenario::Untitled: return;
    case Scenario::ThreeFrames: OpenAnimation(Recipe().Frames(3)); return;
    case Scenario::OneFrame: OpenAnimation(Recipe().Frames(1)); return;
    // Select with no rows clears the whole selection.
    case Scenario::NothingSelected: OpenAnimation(Recipe().Frames(3)); Select({}); return;
    case Scenario::MiddleSelected: OpenAnimation(Recipe().Frames(3)); Select({1}); return;
    case Scenario::LastSelected: OpenAnimation(Recipe().Frames(3)); Select({2}); return;
    case Scenario::TwoSelected: OpenAnimation(Recipe().Frames(3)); Select({0, 1}); return;
    case Scenario::Playing:
      OpenAnimation(Recipe().Frames(3));
      editor.DispatchCommand(cmdPlay);
      return;
    }
  }
};

TEST_P(CommandStatesTest, FollowTheState) {
  const StateCase& c = GetParam();
  Arrange(c.scenario);
  EXPECT_EQ(editor.CommandAllowed(cmdPlay), c.play);
  EXPECT_EQ(editor.CommandAllowed(cmdPause), c.pause);
  EXPECT_EQ(editor.CommandAllowed(cmdFirstFrame), c.first);
  EXPECT_EQ(editor.CommandAllowed(cmdSave), c.save);
  EXPECT_EQ(editor.CommandAllowed(cmdSaveAs), c.saveAs);
  EXPECT_EQ(editor.CommandAllowed(cmdSaveAsFlash), c.flash);
  EXPECT_EQ(editor.CommandAllowed(cmdSaveFrames), c.flash);
  EXPECT_EQ(editor.CommandAllowed(cmdHtmlCode), c.html);
  EXPECT_EQ(editor.CommandAllowed(cmdOptimize), c.html);
  EXPECT_EQ(editor.CommandAllowed(cmdRemoveFrame), c.remove);
  EXPECT_EQ(editor.CommandAllowed(cmdInsertFrame), c.insert);
  EXPECT_EQ(editor.CommandAllowed(cmdMoveUp), c.up);
  EXPECT_EQ(editor.CommandAllowed(cmdMoveDown), c.down);
  EXPECT_EQ(editor.PropertiesEnabled(), c.panel);
  EXPECT_EQ(editor.FramePropertiesEnabled(), c.frameControls);
  // What the command's own state allows is what its item shows, as long as
  // the command exists.
  for (int tag : {cmdPlay, cmdPause, cmdFirstFrame, cmdSave, cmdSaveAs, cmdRemoveFrame, cmdMoveUp, cmdMoveDown})
    EXPECT_EQ(editor.CommandEnabled(tag), editor.CommandAllowed(tag)) << tag;
  // These commands are enabled in every scenario, even with nothing open.
  for (int tag : {cmdNew, cmdOpen, cmdExit, cmdSelectAll, cmdTogglePreview, cmdHelpContents, cmdAbout, cmdSupport})
    EXPECT_TRUE(editor.CommandEnabled(tag)) << tag;
  // Pause is dispatched in every case; in the Playing scenario it stops the animation that Arrange
  // started.
  editor.DispatchCommand(cmdPause);
}

// The rows show that after opening three frames Up is refused but Down is allowed, the same as
// with only row 0 selected; a single frame allows neither Play nor Down; playing swaps Play for
// Pause and First; Untitled allows only Insert. The last argument names each instance after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandStatesTest,
    ::testing::Values(
        //                            play   pause  first  save   saveAs flash  html   remove insert up     down   panel  frame
        StateCase{"Untitled", Scenario::Untitled, false, false, false, false, false, false, false, false, true, false, false, false, false},
        StateCase{"ThreeFrames", Scenario::ThreeFrames, true, false, false, true, true, true, true, true, true, false, true, true, true},
        StateCase{"OneFrame", Scenario::OneFrame, false, false, false, true, true, true, true, true, true, false, false, true, true},
        StateCase{"NothingSelected", Scenario::NothingSelected, true, false, false, true, true, true, false, false, false, false, false, true, false},
        StateCase{"MiddleSelected", Scenario::MiddleSelected, true, false, false, true, true, true, true, true, true, true, true, true, true},
        StateCase{"LastSelected", Scenario::LastSelected, true, false, false, true, true, true, true, true, true, true, false, true, true},
        StateCase{"TwoSelected", Scenario::TwoSelected, true, false, false, true, true, true, true, true, true, false, true, true, true},
        StateCase{"Playing", Scenario::Playing, false, true, true, true, true, true, true, true, true, false, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandTable, CaptionsShortcutsAndHints) {
  struct Row {
    int tag;
    const char* caption;
    const char* shortcut;
    const char* hint;
  };
  // The hints drop the ampersands and trailing dots from the captions, so "&Open..." gives "Open";
  // shortcuts with alternatives are separated by "; ", as in Redo's "Ctrl+Shift+Z; Ctrl+Y".
  const Row rows[] = {
      {cmdNew, "&New", "Ctrl+N", "New"},
      {cmdOpen, "&Open...", "Ctrl+O", "Open"},
      {cmdExit, "E&xit", "Ctrl+Q", "Exit"},
      {cmdSave, "&Save", "Ctrl+S", "Save"},
      {cmdSaveAs, "Save &As...", "Ctrl+Shift+S", "Save As"},
      {cmdSaveAsFlash, "Save As Macromedia Flash (*.swf)", "", "Save As Macromedia Flash (*.swf)"},
      {cmdImportAvi, "&Import AVI...", "", "Import AVI"},
      {cmdSaveFrames, "Save Individual &Frames...", "", "Save Individual Frames"},
      {cmdOpenRecent, "Open &Recent", "", "Open Recent"},
      {cmdInsertFrame, "&Insert Frame...", "Ctrl+I", "Insert Frame"},
      {cmdRemoveFrame, "&Remove Frame", "Del", "Remove Frame"},
      {cmdSelectAll, "Select &All Frames", "Ctrl+A", "Select All Frames"},
      {cmdMoveUp, "Move Frame &Up", "Ctrl+U", "Move Frame Up"},
      {cmdMoveDown, "Move Frame Down", "Ctrl+D", "Move Frame Down"},
      {cmdUndo, "&Undo", "Ctrl+Z", "Undo"},
      {cmdRedo, "&Redo", "Ctrl+Shift+Z; Ctrl+Y", "Redo"},
      {cmdTogglePreview, "&Toggle Preview Window", "", "Toggle Preview Window"},
      {cmdPlay, "&Play Animation", "Ctrl+P", "Play Animation"},
      {cmdPause, "&Pause Animation", "Ctrl+X", "Pause Animation"},
      {cmdFirstFrame, "Goto &First Frame", "", "Goto First Frame"},
      {cmdZoomIn, "Zoom &In", "Ctrl++; Ctrl+=", "Zoom In"},
      {cmdZoomOut, "Zoom &Out", "Ctrl+-", "Zoom Out"},
      {cmdActualSize, "&Actual Size", "Ctrl+0", "Actual Size"},
      {cmdFitPreview, "Fit in &Window", "", "Fit in Window"},
      {cmdShowComposed, "Show &Composed Frame", "", "Show Composed Frame"},
      {cmdPaletteDefaults, "&Palette Defaults...", "", "Palette Defaults"},
      {cmdFrameSizeDefaults, "&Frame Size Defaults...", "", "Frame Size Defaults"},
      {cmdHtmlCode, "Get HTML Code...", "", "Get HTML Code"},
      {cmdOptimize, "Optimize my Animation...", "", "Optimize my Animation"},
      {cmdHelpContents, "Help Contents...", "F1", "Help Contents"},
      {cmdAbout, "&About...", "", "About"},
      {cmdSupport, "&Support...", "", "Support"},
  };
  // The table must hold exactly as many commands as there are rows here, so a command added to the
  // table also needs a row in this test.
  ASSERT_EQ(CommandTable().size(), std::size(rows));
  for (const Row& row : rows) {
    const CommandInfo& command = FindCommand(row.tag);
    EXPECT_STREQ(command.caption, row.caption);
    EXPECT_STREQ(command.shortcut, row.shortcut);
    EXPECT_EQ(CommandHint(command.caption), row.hint);
    // Saving individual frames is shown too: a command nobody can reach is no use.
    EXPECT_TRUE(command.visible) << row.tag;
  }
}

class MouseDownTest : public test::EditorTest {};

// With one frame, a press on the list turns Remove off; with three frames and the opening
// selection it stays on, but with nothing selected the press turns it off.
TEST_F(MouseDownTest, APressAllowsRemoveOnlyWithMoreThanOneRowUntilTheNextRefresh) {
  OpenAnimation(Recipe().Frames(1));
  EXPECT_TRUE(editor.CommandEnabled(cmdRemoveFrame));
  editor.lvFilesMouseDown();
  EXPECT_FALSE(editor.CommandEnabled(cmdRemoveFrame));
  // Dispatching Remove while it is off produces no message.
  editor.DispatchCommand(cmdRemoveFrame);
  EXPECT_TRUE(ui.messages.empty());
  // The dispatcher's refresh gives it back.
  EXPECT_TRUE(editor.CommandEnabled(cmdRemoveFrame));

  OpenAnimation(Recipe().Frames(3));
  editor.lvFilesMouseDown();
  EXPECT_TRUE(editor.CommandEnabled(cmdRemoveFrame));
  Select({});
  editor.lvFilesMouseDown();
  EXPECT_FALSE(editor.CommandEnabled(cmdRemoveFrame));
}

} // namespace
} // namespace avuz
