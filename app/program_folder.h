#pragma once

#include <QString>

namespace avuz {

// The folder of the running program, ending in a slash.
QString ProgramFolder();

// The user guide: beside the program (the build tree), else where the
// installation puts shared data.
QString HelpFilePath();

} // namespace avuz
