/*
 * Holds every command that the editor's menus, toolbar and pop-ups offer, each as one static entry
 * with its caption, shortcuts, icons, an enable rule over a CommandState snapshot and the editor
 * method it runs. Callers look entries up by tag, turn shortcut strings into key sequences and
 * captions into hints, and place the entries by the layout lists, where tag 0 stands for a
 * separator. Every table and list is a function-local static, built on its first call and returned
 * by reference for the rest of the program.
 */
#include "command_table.h"

#include <algorithm>
#include <stdexcept>

#include "animation_editor.h"

namespace avuz {

namespace {

using S = CommandState;
using E = TAnimationEditor;
// Stands for no fallback icon in entries that have only a theme name or no icon at all;
// SP_CustomBase is not one of the style's own pixmaps.
constexpr auto none = QStyle::SP_CustomBase;

} // namespace

// Enable rules and actions are captureless lambdas, so they convert to the plain function pointers
// that CommandInfo holds. The rules combine the state's fields: Play needs no playback, content
// and more than one row, so a one-frame animation leaves it disabled; Insert Frame is allowed with
// no rows at all, so an empty document can get its first frame; Move Up needs a selection that
// does not include the first row. Open Recent's action does nothing, yet its entry still counts as
// built.
const std::vector<CommandInfo>& CommandTable() {
  // clang-format off
  static const std::vector<CommandInfo> table = {
      {cmdNew, "&New", "Ctrl+N", "document-new", QStyle::SP_FileIcon, true,
       nullptr, [](E& e) { e.NewAnimation(); }},
      {cmdOpen, "&Open...", "Ctrl+O", "document-open", QStyle::SP_DialogOpenButton, true,
       nullptr, [](E& e) { e.OpenAnimation(); }},
      {cmdOpenRecent, "Open &Recent", "", "document-open-recent", none, true,
       [](const S& s) { return s.recentFiles > 0; }, [](E&) { /* the item opens its list */ }},
      {cmdExit, "E&xit", "Ctrl+Q", "application-exit", QStyle::SP_DialogCloseButton, true,
       nullptr, [](E& e) { e.RequestClose(); }},
      {cmdSave, "&Save", "Ctrl+S", "document-save", QStyle::SP_DialogSaveButton, true,
       [](const S& s) { return s.hasContent; }, [](E& e) { e.SaveAnimation(); }},
      {cmdSaveAs, "Save &As...", "Ctrl+Shift+S", "document-save-as", QStyle::SP_DialogSaveButton, true,
       [](const S& s) { return s.hasContent; }, [](E& e) { e.SaveAnimationAs(); }},
      {cmdSaveAsFlash, "Save As Macromedia Flash (*.swf)", "", "", none, true,
       [](const S& s) { return s.hasContent; }, [](E& e) { e.SaveAsFlash(); }},
      {cmdImportAvi, "&Import AVI...", "", "", none, true,
       nullptr, [](E& e) { e.ImportAvi(); }},
      {cmdSaveFrames, "Save Individual &Frames...", "", "", none, true,
       [](const S& s) { return s.hasContent; }, [](E& e) { e.ExportFrames(); }},
      {cmdInsertFrame, "&Insert Frame...", "Ctrl+I", "list-add", QStyle::SP_FileDialogNewFolder, true,
       [](const S& s) { return s.rows == 0 || s.selected > 0; }, [](E& e) { e.InsertFrames(); }},
      {cmdRemoveFrame, "&Remove Frame", "Del", "list-remove", QStyle::SP_TrashIcon, true,
       [](const S& s) { return s.selected > 0; }, [](E& e) { e.RemoveFrames(); }},
      {cmdSelectAll, "Select &All Frames", "Ctrl+A", "edit-select-all", none, true,
       nullptr, [](E& e) { e.SelectAllFrames(); }},
      {cmdMoveUp, "Move Frame &Up", "Ctrl+U", "go-up", QStyle::SP_ArrowUp, true,
       [](const S& s) { return s.selected > 0 && !s.firstSelected; }, [](E& e) { e.MoveFrame(true); }},
      {cmdMoveDown, "Move Frame Down", "Ctrl+D", "go-down", QStyle::SP_ArrowDown, true,
       [](const S& s) { return s.selected > 0 && !s.lastSelected; }, [](E& e) { e.MoveFrame(false); }},
      {cmdUndo, "&Undo", "Ctrl+Z", "edit-undo", QStyle::SP_ArrowBack, true,
       [](const S& s) { return s.canUndo; }, [](E& e) { e.Undo(); }},
      {cmdRedo, "&Redo", "Ctrl+Shift+Z; Ctrl+Y", "edit-redo", QStyle::SP_ArrowForward, true,
       [](const S& s) { return s.canRedo; }, [](E& e) { e.Redo(); }},
      {cmdTogglePreview, "&Toggle Preview Window", "", "view-preview", QStyle::SP_TitleBarNormalButton, true,
       nullptr, [](E& e) { e.TogglePreviewWindow(); }},
      {cmdPlay, "&Play Animation", "Ctrl+P", "media-playback-start", QStyle::SP_MediaPlay, true,
       [](const S& s) { return !s.playing && s.hasContent && s.rows > 1; }, [](E& e) { e.StartPlayback(); }},
      {cmdPause, "&Pause Animation", "Ctrl+X", "media-playback-pause", QStyle::SP_MediaPause, true,
       [](const S& s) { return s.playing && s.hasContent; }, [](E& e) { e.StopPlayback(); }},
      {cmdFirstFrame, "Goto &First Frame", "", "media-skip-backward", QStyle::SP_MediaSkipBackward, true,
       [](const S& s) { return s.playing && s.hasContent; }, [](E& e) { e.GotoFirstFrame(); }},
      {cmdZoomIn, "Zoom &In", "Ctrl++; Ctrl+=", "zoom-in", none, true,
       [](const S& s) { return s.hasContent; }, [](E& e) { e.ZoomPreview(1); }},
      {cmdZoomOut, "Zoom &Out", "Ctrl+-", "zoom-out", none, true,
       [](const S& s) { return s.hasContent; }, [](E& e) { e.ZoomPreview(-1); }},
      {cmdActualSize, "&Actual Size", "Ctrl+0", "zoom-original", none, true,
       [](const S& s) { return s.hasContent; }, [](E& e) { e.SetPreviewZoom(1); }},
      {cmdFitPreview, "Fit in &Window", "", "zoom-fit-best", none, true,
       [](const S& s) { return s.hasContent; }, [](E& e) { e.SetPreviewZoom(0); }},
      {cmdShowComposed, "Show &Composed Frame", "", "", none, true,
       [](const S& s) { return s.hasContent; }, [](E& e) { e.ToggleComposedStill(); }},
      {cmdPaletteDefaults, "&Palette Defaults...", "", "", none, true,
       nullptr, [](E& e) { e.ShowPaletteDefaults(); }},
      {cmdFrameSizeDefaults, "&Frame Size Defaults...", "", "", none, true,
       nullptr, [](E& e) { e.ShowFrameSizeDefaults(); }},
      {cmdHtmlCode, "Get HTML Code...", "", "", none, true,
       [](const S& s) { return s.hasContent && s.selected > 0; }, [](E& e) { e.ShowHtmlCode(); }},
      {cmdOptimize, "Optimize my Animation...", "", "", none, true,
       [](const S& s) { return s.hasContent && s.selected > 0; }, [](E& e) { e.ShowOptimizeWizard(); }},
      {cmdHelpContents, "Help Contents...", "F1", "help-contents", QStyle::SP_DialogHelpButton, true,
       nullptr, [](E& e) { e.ShowHelp(); }},
      {cmdAbout, "&About...", "", "help-about", QStyle::SP_MessageBoxInformation, true,
       nullptr, [](E& e) { e.ShowAbout(); }},
      {cmdSupport, "&Support...", "", "help-browser", none, true,
       nullptr, [](E& e) { e.ShowSupport(); }},
  };
  // clang-format on
  return table;
}

// Searches the table linearly, so the entries need no particular order. A tag without an entry
// throws std::out_of_range, and that includes 0, the layouts' separator, so callers must skip
// separators before looking anything up.
const CommandInfo& FindCommand(int tag) {
  const auto& table = CommandTable();
  auto it = std::find_if(table.begin(), table.end(), [tag](const CommandInfo& info) { return info.tag == tag; });
  if (it == table.end())
    throw std::out_of_range("Unknown command tag " + std::to_string(tag));
  return *it;
}

QList<QKeySequence> CommandShortcuts(const CommandInfo& command) {
  // Tests the first character, so shortcut must not be null; every entry writes "" for none.
  // "Ctrl+Shift+Z; Ctrl+Y" gives two sequences, both bound to Redo.
  return *command.shortcut ? QKeySequence::listFromString(command.shortcut) : QList<QKeySequence>();
}

// Removes every ampersand and one trailing ellipsis: "&Import AVI..." becomes "Import AVI".
QString CommandHint(const QString& caption) {
  QString hint = caption;
  hint.remove('&');
  if (hint.endsWith("..."))
    hint.chop(3);
  return hint;
}

const std::vector<MenuLayout>& MainMenuLayout() {
  // Each menu lists its tags from top to bottom; Import AVI sits alone in its group, between Save
  // Individual Frames and Exit.
  static const std::vector<MenuLayout> menus = {
      {"&File", {cmdNew, 0, cmdOpen, cmdOpenRecent, 0, cmdSave, cmdSaveAs, 0, cmdSaveAsFlash, cmdSaveFrames, 0, cmdImportAvi, 0, cmdExit}},
      {"&Edit", {cmdUndo, cmdRedo, 0, cmdSelectAll, 0, cmdInsertFrame, cmdRemoveFrame, 0, cmdMoveUp, cmdMoveDown}},
      // The toolbar's Toggle Preview Window too: a toolbar is out of reach of
      // the keyboard.
      {"&View", {cmdPlay, cmdPause, cmdFirstFrame, 0, cmdTogglePreview, cmdShowComposed, 0, cmdZoomIn, cmdZoomOut,
                 cmdActualSize, cmdFitPreview}},
      {"&Tools", {cmdPaletteDefaults, cmdFrameSizeDefaults, 0, cmdHtmlCode, 0, cmdOptimize}},
      {"&Help", {cmdHelpContents, cmdSupport, 0, cmdAbout}},
  };
  return menus;
}

const std::vector<int>& ToolbarLayout() {
  // Listed left to right; the zeros split the buttons into groups, and Toggle Preview Window
  // appears here as well as in the View menu.
  static const std::vector<int> tags = {cmdNew,        0,           cmdOpen,          0, cmdSave, 0,       cmdUndo,
                                        cmdRedo,       0,           cmdInsertFrame, cmdRemoveFrame, 0, cmdMoveUp,
                                        cmdMoveDown,   0,           cmdTogglePreview, 0, cmdPlay, cmdPause, cmdFirstFrame};
  return tags;
}

const std::vector<int>& SaveDropDownLayout() {
  // Holds Save, Save As and the export commands, plus HTML code and the optimizer, whose rules
  // also require a selected frame.
  static const std::vector<int> tags = {cmdSave,      cmdSaveAs, 0, cmdSaveAsFlash, cmdSaveFrames, 0,
                                        cmdHtmlCode, cmdOptimize};
  return tags;
}

const std::vector<int>& FramesPopupLayout() {
  // The frame list's pop-up: the Edit menu's frame commands without Undo and Redo.
  static const std::vector<int> tags = {cmdSelectAll, 0, cmdInsertFrame, cmdRemoveFrame, 0, cmdMoveUp, cmdMoveDown};
  return tags;
}

} // namespace avuz
