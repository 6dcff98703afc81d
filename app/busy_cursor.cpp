/*
 * Sets Qt's wait override cursor while an instance lives; destruction restores the previous one.
 */
#include "busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace avuz {

BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

BusyCursor::~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }

} // namespace avuz
