/*
 * Finds the program's folder and the user guide's index page, trying the file beside the program
 * before the shared installation folder.
 */
#include "program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace avuz {

QString ProgramFolder() {
  QString folder = QCoreApplication::applicationDirPath();
  if (folder.isEmpty())
    folder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
  if (!folder.endsWith('/'))
    folder += '/';
  return folder;
}

QString HelpFilePath() {
  const QString beside = ProgramFolder() + "help/index.html";
  if (QFileInfo::exists(beside))
    return beside;
  const QString installed = QDir::cleanPath(ProgramFolder() + "../share/avuzidar/help/index.html");
  // If neither file exists, the path beside the program is answered anyway.
  return QFileInfo::exists(installed) ? installed : beside;
}

} // namespace avuz
