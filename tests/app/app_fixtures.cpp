/*
 * Helpers for the app tests: GIF files written and read through the GIF code, raw file bytes, a
 * loop that runs queued UI-thread calls and Qt events until a condition holds, and EditorTest
 * methods that open and select through the same commands and list calls the user would.
 * OpenAnimation relies on the scripted interface handing the queued path to the Open dialog.
 */
#include "app_fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <thread>

#include "command_table.h"
#include "common/main_thread_queue.h"
#include "support/gif_fixtures.h"

namespace avuz::test {

void WriteGif(TGIFImage& image, const QString& path) {
  QFile file(path);
  // ASSERT_TRUE returns only from WriteGif: the failure is recorded and the file stays unwritten.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const std::vector<std::uint8_t> bytes = Save(image);
  file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

std::unique_ptr<TGIFImage> ReadGif(const QString& path) {
  auto image = std::make_unique<TGIFImage>();
  image->LoadFromFile(QFile::encodeName(path).toStdString());
  return image;
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  // An unreadable file gives the same empty array as an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds) {
  QElapsedTimer timer;
  timer.start();
  // The condition is tested before any pumping, so one that already holds returns true at once;
  // the time-out is checked only between rounds.
  while (!condition()) {
    if (timer.elapsed() > timeoutMilliseconds)
      return false;
    MainThreadQueue::Instance().RunPending();
    QCoreApplication::processEvents();
    // The short sleep keeps the loop from spinning at full speed between rounds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void PumpFor(int milliseconds) {
  // The condition never holds, so this pumps for the whole time and the false result is ignored.
  PumpUntil([] { return false; }, milliseconds);
}

QString EditorTest::OpenAnimation(const AnimationRecipe& recipe, const QString& name) {
  const QString path = PathOf(name);
  WriteGif(*MakeAnimation(recipe), path);
  // The Open command takes this queued answer as the dialog's chosen file.
  ui.openAnswers.push_back(path);
  editor.DispatchCommand(cmdOpen);
  return path;
}

void EditorTest::Select(std::initializer_list<int> rows) {
  // Every selected row is cleared first, so afterwards exactly the given rows are selected; an
  // empty list leaves nothing selected.
  for (int i = 0; i < int(editor.Rows().size()); ++i)
    if (editor.Rows()[std::size_t(i)].selected)
      editor.lvFilesSelectItem(i, false);
  for (int row : rows)
    editor.lvFilesSelectItem(row, true);
}

std::vector<int> EditorTest::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < int(editor.Rows().size()); ++i)
    if (editor.Rows()[std::size_t(i)].selected)
      rows.push_back(i);
  return rows;
}

} // namespace avuz::test
