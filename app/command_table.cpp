#include "command_table.h"

#include <algorithm>
#include <stdexcept>

namespace avuz {

const std::vector<CommandInfo>& CommandTable() {
  static const std::vector<CommandInfo> table = {
      {cmdNew, "&New", "Ctrl+N", "document-new", true},
      {cmdOpen, "&Open...", "Ctrl+O", "document-open", true},
      {cmdExit, "E&xit", "", "application-exit", true},
      {cmdSave, "&Save", "Ctrl+S", "document-save", true},
      {cmdSaveAs, "Save &As...", "", "document-save-as", true},
      {cmdSaveAsFlash, "Save As Macromedia Flash (*.swf)", "", "", true},
      {cmdImportAvi, "&Import AVI...", "", "", true},
      {cmdSaveFrames, "Save& Individual Frames...", "", "", false},
      {cmdInsertFrame, "&Insert Frame...", "Ctrl+I", "list-add", true},
      {cmdRemoveFrame, "&Remove Frame", "Del", "list-remove", true},
      {cmdSelectAll, "Select &All Frames", "Ctrl+A", "edit-select-all", true},
      {cmdMoveUp, "Move Frame &Up", "Ctrl+U", "go-up", true},
      {cmdMoveDown, "Move Frame Down", "Ctrl+D", "go-down", true},
      {cmdTogglePreview, "&Toggle Preview Window", "", "view-preview", true},
      {cmdPlay, "&Play Animation", "Ctrl+P", "media-playback-start", true},
      {cmdPause, "&Pause Animation", "Ctrl+X", "media-playback-pause", true},
      {cmdFirstFrame, "Goto &First Frame", "", "media-skip-backward", true},
      {cmdPaletteDefaults, "&Palette Defaults...", "", "", true},
      {cmdFrameSizeDefaults, "&Frame Size Defaults...", "", "", true},
      {cmdHtmlCode, "Get HTML Code...", "", "", true},
      {cmdOptimize, "Optimize my Animation...", "", "", true},
      {cmdHelpContents, "Help Contents...", "F1", "help-contents", true},
      {cmdAbout, "&About...", "", "help-about", true},
      {cmdSupport, "&Support...", "", "help-browser", true},
  };
  return table;
}

const CommandInfo& FindCommand(int tag) {
  const auto& table = CommandTable();
  auto it = std::find_if(table.begin(), table.end(), [tag](const CommandInfo& info) { return info.tag == tag; });
  if (it == table.end())
    throw std::out_of_range("Unknown command tag " + std::to_string(tag));
  return *it;
}

QString CommandHint(const QString& caption) {
  QString hint = caption;
  hint.remove('&');
  if (hint.endsWith("..."))
    hint.chop(3);
  return hint;
}

const std::vector<MenuLayout>& MainMenuLayout() {
  static const std::vector<MenuLayout> menus = {
      {"&File", {cmdNew, 0, cmdOpen, 0, cmdSave, cmdSaveAs, 0, cmdSaveAsFlash, cmdSaveFrames, 0, cmdImportAvi, 0, cmdExit}},
      {"&Edit", {cmdSelectAll, 0, cmdInsertFrame, cmdRemoveFrame, 0, cmdMoveUp, cmdMoveDown}},
      {"&View", {cmdPlay, cmdPause, cmdFirstFrame}},
      {"&Tools", {cmdPaletteDefaults, cmdFrameSizeDefaults, 0, cmdHtmlCode, 0, cmdOptimize}},
      {"&Help", {cmdHelpContents, cmdSupport, 0, cmdAbout}},
  };
  return menus;
}

const std::vector<int>& ToolbarLayout() {
  static const std::vector<int> tags = {cmdNew,    0, cmdOpen,          0, cmdSave, 0,       cmdInsertFrame, cmdRemoveFrame,
                                        0,         cmdMoveUp, cmdMoveDown, 0, cmdTogglePreview, 0, cmdPlay, cmdPause,
                                        cmdFirstFrame};
  return tags;
}

const std::vector<int>& SaveDropDownLayout() {
  static const std::vector<int> tags = {cmdSave,      cmdSaveAs, 0, cmdSaveAsFlash, cmdSaveFrames, 0,
                                        cmdHtmlCode, cmdOptimize};
  return tags;
}

const std::vector<int>& FramesPopupLayout() {
  static const std::vector<int> tags = {cmdSelectAll, 0, cmdInsertFrame, cmdRemoveFrame, 0, cmdMoveUp, cmdMoveDown};
  return tags;
}

} // namespace avuz
