#pragma once

#include <QString>
#include <vector>

namespace avuz {

// Every menu, toolbar and pop-up item carries one of these tags and reaches
// one dispatcher.
enum CommandTag {
  cmdNew = 101,
  cmdOpen = 102,
  cmdExit = 103,
  cmdSave = 104,
  cmdSaveAs = 105,
  cmdSaveAsFlash = 106,
  cmdImportAvi = 107,
  cmdSaveFrames = 108,
  cmdInsertFrame = 201,
  cmdRemoveFrame = 202,
  cmdSelectAll = 203,
  cmdMoveUp = 204,
  cmdMoveDown = 205,
  cmdTogglePreview = 301,
  cmdPlay = 302,
  cmdPause = 303,
  cmdFirstFrame = 304,
  cmdPaletteDefaults = 401,
  cmdFrameSizeDefaults = 402,
  cmdHtmlCode = 403,
  cmdOptimize = 404,
  cmdHelpContents = 501,
  cmdAbout = 502,
  cmdSupport = 504,
};

struct CommandInfo {
  int tag;
  const char* caption;
  // Portable key sequence text, empty for none.
  const char* shortcut;
  // Freedesktop icon name, empty for none.
  const char* icon;
  bool visible;
};

// In tag order.
const std::vector<CommandInfo>& CommandTable();
const CommandInfo& FindCommand(int tag);
// The caption without its accelerator ampersand and ellipsis.
QString CommandHint(const QString& caption);

// Tag 0 marks a group separator.
struct MenuLayout {
  const char* title;
  std::vector<int> tags;
};
const std::vector<MenuLayout>& MainMenuLayout();
// The toolbar; cmdSave stands for the Save drop-down.
const std::vector<int>& ToolbarLayout();
const std::vector<int>& SaveDropDownLayout();
const std::vector<int>& FramesPopupLayout();

} // namespace avuz
