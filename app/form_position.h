#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace avuz {

// "forminfo.ini" in the program's folder when that folder is writable, else
// in the user's configuration folder.
QString FormInfoFile();

// Writes the window's state (0 normal, 1 maximised, 2 minimised) and its
// normal bounds to the section named after the form + "Position".
void SaveFormPosition(const QWidget& form, const QString& file);
// Places the window at its saved bounds, fitted into the work area of the
// monitor they start on; false when nothing was saved. The state is not
// applied.
bool LoadFormPosition(QWidget& form, const QString& file);
// Centres the window in the work area of WorkAreaOf.
void CenterOnWorkArea(QWidget& form);
// Moves the rectangle into the area, keeping its size; a rectangle larger
// than the area ends at the area's top-left corner.
QRect FitIntoWorkArea(const QRect& workArea, const QRect& bounds);
// The work area of the monitor showing the window, or of the primary
// monitor when there is no window.
QRect WorkAreaOf(const QWidget* mainWindow);

} // namespace avuz
