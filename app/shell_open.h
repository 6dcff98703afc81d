#pragma once

#include <QString>

namespace avuz {

class UserInterface;

// Result codes of asking the desktop to open a file: above 32 is success.
inline constexpr int kShellOpenSucceeded = 33;
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellPathNotFound = 3;
inline constexpr int kShellAccessDenied = 5;
inline constexpr int kShellNoAssociation = 31;

// The message for a failure code.
QString ShellErrorMessage(int code);

// Opens a file (or a web page) with the application the desktop associates
// with it; a failure is reported in a warning box. Answers the code.
int ShellOpenFile(UserInterface& ui, const QString& path);

} // namespace avuz
