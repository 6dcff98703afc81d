/*
 * Opens a path or web address through the UserInterface's desktop opener and maps the outcome onto
 * shell-style result codes, where anything above 32 means success. Local files are checked first
 * for existence and readability, because the opener only answers yes or no. A failure code becomes
 * a warning that names the path.
 */
#include "shell_open.h"

#include <QFileInfo>
#include <QUrl>

#include "user_interface.h"

namespace avuz {

namespace {

// A path this long or longer is refused before any lookup and counts as file not found.
constexpr int kMaxPathLength = 256;

// What the desktop's opener would fail on, told before asking it: it only
// answers yes or no.
int LocalFileCode(const QString& path) {
  const QFileInfo file(path);
  // A missing file whose folder exists gives 2; if the folder is missing too, 3.
  if (!file.exists())
    return QFileInfo(file.absolutePath()).isDir() ? kShellFileNotFound : kShellPathNotFound;
  if (!file.isReadable())
    return kShellAccessDenied;
  return kShellOpenSucceeded;
}

} // namespace

QString ShellErrorMessage(int code) {
  // Codes not listed, including the success code 33, get the generic message.
  switch (code) {
  case 0: return "The operating system is out of memory or resources.";
  case 2: return "The specified file was not found.";
  case 3: return "The specified path was not found.";
  case 5: return "The operating system denied access to the specified file.";
  case 8: return "There was not enough memory to complete the operation.";
  case 11: return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
  case 26: return "A sharing violation occurred.";
  case 27: return "The filename association is incomplete or invalid.";
  case 28: return "The DDE transaction could not be completed because the request timed out.";
  case 29: return "The DDE transaction failed.";
  case 30: return "The DDE transaction could not be completed because other DDE transactions were being processed.";
  case 31: return "There is no application associated with the given filename extension.";
  case 32: return "The specified dynamic-link library was not found.";
  default: return "An unknown error occurred when trying to load file in associated application.";
  }
}

int ShellOpenFile(UserInterface& ui, const QString& path) {
  int code = kShellOpenSucceeded;
  // A path that is too long shows this information box and then, since its code 2 is 32 or below,
  // the warning box as well.
  if (path.length() >= kMaxPathLength) {
    ui.ShowMessage(UserInterface::Icon::Information, "",
                   "The path to the file is too long, please ensure the path is less than 255 characters.");
    code = kShellFileNotFound;
  } else {
    const QUrl url = QUrl::fromUserInput(path);
    // Web addresses skip the file checks and keep the success code, going straight to the opener.
    if (url.isLocalFile())
      code = LocalFileCode(url.toLocalFile());
    // The opener is tried only when the checks passed; its refusal is reported as no association.
    if (code > 32 && !ui.OpenWithDesktop(url))
      code = kShellNoAssociation;
  }
  // Which file or page it was: the user can still open it by hand.
  if (code <= 32)
    ui.ShowMessage(UserInterface::Icon::Warning, "Error", "Unable to execute file:\n\n" + ShellErrorMessage(code),
                   path);
  // The caller gets 33 on success or the failure code already shown to the user.
  return code;
}

} // namespace avuz
