// How long the main window's frames list takes with many rows: an animation
// of small frames is opened in the window, then every row is selected, a
// delay is set for all of them, that edit is undone and redone, one row is
// clicked and the rest added with Shift. Each step is timed as the window
// runs it, widgets included; the times should grow with the rows, not with
// their square.
//
//   bench_frames_list [FRAMES...]   (default 250 500 1000 2000)
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "animation_editor.h"
#include "bench_animations.h"
#include "bench_user_interface.h"
#include "command_table.h"
#include "frames_list.h"
#include "gif_main_form.h"

using namespace avuz;

namespace {

void Measure(int frames) {
  QTemporaryDir dir;
  const QString path = dir.filePath("many.gif");
  bench::StripedAnimation(48, 48, frames, 4, 10)->SaveToFile(QFile::encodeName(path).toStdString());
  bench::BenchUserInterface ui;
  ui.file = path;
  TfrmGifMain window(ui);
  window.Action(cmdOpen)->trigger();
  TFramesList& list = window.FramesList();
  auto* delay = window.findChild<QDoubleSpinBox*>("spinDelay");
  if (list.topLevelItemCount() != frames || !delay) {
    std::fprintf(stderr, "the animation did not open\n");
    std::exit(1);
  }
  const double selectAll = bench::MillisecondsOf([&] { window.Action(cmdSelectAll)->trigger(); });
  const double setDelay = bench::MillisecondsOf([&] { delay->setValue(0.5); });
  const double undo = bench::MillisecondsOf([&] { window.Action(cmdUndo)->trigger(); });
  const double redo = bench::MillisecondsOf([&] { window.Action(cmdRedo)->trigger(); });
  const QModelIndex first = list.model()->index(0, 0), last = list.model()->index(frames - 1, 0);
  const double click = bench::MillisecondsOf([&] {
    list.selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  });
  const double shiftClick = bench::MillisecondsOf([&] {
    list.selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  });
  std::printf("%5d rows  select all %8.1f ms  delay %8.1f ms  undo %8.1f ms  redo %8.1f ms  click %8.1f ms  "
              "shift-click %8.1f ms\n",
              frames, selectAll, setDelay, undo, redo, click, shiftClick);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i)
    counts.push_back(std::atoi(argv[i]));
  if (counts.empty())
    counts = {250, 500, 1000, 2000};
  for (int frames : counts)
    Measure(frames);
  return 0;
}
