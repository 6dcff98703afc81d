#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStyle>
#include <vector>

namespace avuz {

class TAnimationEditor;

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
  cmdOpenRecent = 109,
  cmdInsertFrame = 201,
  cmdRemoveFrame = 202,
  cmdSelectAll = 203,
  cmdMoveUp = 204,
  cmdMoveDown = 205,
  cmdUndo = 206,
  cmdRedo = 207,
  cmdTogglePreview = 301,
  cmdPlay = 302,
  cmdPause = 303,
  cmdFirstFrame = 304,
  cmdZoomIn = 305,
  cmdZoomOut = 306,
  cmdActualSize = 307,
  cmdFitPreview = 308,
  cmdShowComposed = 309,
  cmdPaletteDefaults = 401,
  cmdFrameSizeDefaults = 402,
  cmdHtmlCode = 403,
  cmdOptimize = 404,
  cmdHelpContents = 501,
  cmdAbout = 502,
  cmdSupport = 504,
};

// What the enable rules look at.
struct CommandState {
  bool hasContent = false;
  bool playing = false;
  int rows = 0;
  int selected = 0;
  bool firstSelected = false;
  bool lastSelected = false;
  bool canUndo = false;
  bool canRedo = false;
  int recentFiles = 0;
};

// One command: its item, whether the state allows it, and what it runs.
struct CommandInfo {
  int tag;
  const char* caption;
  // Portable key sequences separated by "; ", empty for none.
  const char* shortcut;
  // Freedesktop icon name, empty for none.
  const char* icon;
  // What the style draws when the desktop's icon theme has no such icon.
  QStyle::StandardPixmap fallbackIcon;
  bool visible;
  // Null: always allowed.
  bool (*allowed)(const CommandState& state);
  // Null: not built yet, the item stays disabled.
  void (*run)(TAnimationEditor& editor);

  bool Built() const { return run != nullptr; }
  bool Allowed(const CommandState& state) const { return !allowed || allowed(state); }
};

// In tag order.
const std::vector<CommandInfo>& CommandTable();
const CommandInfo& FindCommand(int tag);
// The command's key sequences; none for an empty shortcut.
QList<QKeySequence> CommandShortcuts(const CommandInfo& command);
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
