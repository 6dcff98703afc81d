#include "form_position.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>

#include "program_folder.h"
#include "settings_store.h"

namespace avuz {

namespace {

constexpr int kMissing = -1;
// Saved extents this small are not a usable window.
constexpr int kMinimumExtent = 10;
// Far beyond any desktop, and far from overflowing when two are subtracted.
constexpr int kLargestCoordinate = 1 << 20;

QString SectionOf(const QWidget& form) { return form.objectName() + "Position"; }

} // namespace

QString FormInfoFile() {
  const QString programFolder = ProgramFolder();
  if (QFileInfo(programFolder).isWritable())
    return programFolder + "forminfo.ini";
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(config);
  return config + "/forminfo.ini";
}

void SaveFormPosition(const QWidget& form, const QString& file) {
  const QString section = SectionOf(form);
  const int state = form.isMaximized() ? 1 : form.isMinimized() ? 2 : 0;
  WriteIniInteger(file, section, "State", state);
  const QRect normal = state == 0 ? form.geometry() : form.normalGeometry();
  WriteIniInteger(file, section, "Top", normal.y());
  WriteIniInteger(file, section, "Left", normal.x());
  WriteIniInteger(file, section, "Right", normal.x() + normal.width());
  WriteIniInteger(file, section, "Bottom", normal.y() + normal.height());
}

bool LoadFormPosition(QWidget& form, const QString& file) {
  const QString section = SectionOf(form);
  const int savedLeft = ReadIniInteger(file, section, "Left", kMissing);
  if (savedLeft == kMissing)
    return false;
  // Values beyond any screen (a damaged or foreign file) would overflow the
  // sums below and could leave the window where no screen shows it.
  auto bounded = [](int value) { return std::clamp(value, -kLargestCoordinate, kLargestCoordinate); };
  const int left = bounded(savedLeft);
  const int top = bounded(ReadIniInteger(file, section, "Top", kMissing));
  const int right = bounded(ReadIniInteger(file, section, "Right", kMissing));
  const int bottom = bounded(ReadIniInteger(file, section, "Bottom", kMissing));

  QScreen* screen = QGuiApplication::screenAt(QPoint(left, top));
  const QRect workArea = screen ? screen->availableGeometry() : WorkAreaOf(&form);
  // Fitted at the size it will have: a saved extent too small to use keeps
  // the current one, which must fit as well.
  QSize size = form.size();
  if (bottom - top > kMinimumExtent)
    size.setHeight(bottom - top);
  if (right - left > kMinimumExtent)
    size.setWidth(right - left);
  // A place saved on a larger screen shrinks to this one: a window larger
  // than the screen hides its edges, its status bar and its title's buttons.
  size = size.boundedTo(workArea.size());
  form.setGeometry(FitIntoWorkArea(workArea, QRect(QPoint(left, top), size)));
  return true;
}

void CenterOnWorkArea(QWidget& form) {
  const QRect area = WorkAreaOf(&form);
  // A default size larger than a small screen shrinks to it.
  form.resize(form.size().boundedTo(area.size()).expandedTo(form.minimumSize()));
  form.move(area.x() + (area.width() - form.width()) / 2, area.y() + (area.height() - form.height()) / 2);
}

QRect FitIntoWorkArea(const QRect& workArea, const QRect& bounds) {
  QRect result = bounds;
  const int areaRight = workArea.x() + workArea.width();
  const int areaBottom = workArea.y() + workArea.height();
  if (result.x() + result.width() > areaRight)
    result.moveLeft(areaRight - result.width());
  if (result.y() + result.height() > areaBottom)
    result.moveTop(areaBottom - result.height());
  if (result.x() < workArea.x())
    result.moveLeft(workArea.x());
  if (result.y() < workArea.y())
    result.moveTop(workArea.y());
  return result;
}

QRect WorkAreaOf(const QWidget* mainWindow) {
  QScreen* screen = mainWindow && mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

} // namespace avuz
