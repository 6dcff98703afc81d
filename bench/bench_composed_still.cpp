// How long a click on a row takes in the main window with "Show Composed
// Frame" on, stepping through a long animation with the Down arrow: every
// row from the first to the last, then one step back. For comparison, what
// composing a frame from the first frame costs, as every click did before
// the composition was taken up where it stood.
//
//   bench_composed_still [FILE.gif]   (default: 550 striped frames, 640 x 480)
#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "animation_editor.h"
#include "bench_animations.h"
#include "bench_user_interface.h"
#include "command_table.h"
#include "frames_list.h"
#include "gif_main_form.h"
#include "optimize/frame_export.h"

using namespace avuz;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("long.gif");
  if (argc <= 1)
    bench::StripedAnimation(640, 480, 550, 16, 5)->SaveToFile(QFile::encodeName(path).toStdString());
  bench::BenchUserInterface ui;
  ui.file = path;
  TfrmGifMain window(ui);
  window.Action(cmdOpen)->trigger();
  TAnimationEditor& editor = window.Editor();
  TFramesList& list = window.FramesList();
  const int frames = list.topLevelItemCount();
  if (frames == 0) {
    std::fprintf(stderr, "the animation did not open\n");
    return 1;
  }
  const bool wasComposed = editor.ShowComposed();
  if (!wasComposed)
    editor.ToggleComposedStill();
  auto click = [&](int row) {
    return bench::MillisecondsOf([&] {
      list.selectionModel()->select(list.model()->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
  };
  double total = 0, slowest = 0;
  for (int row = 0; row < frames; ++row) {
    const double ms = click(row);
    total += ms;
    slowest = std::max(slowest, ms);
  }
  const double back = click(frames - 2 >= 0 ? frames - 2 : 0);
  std::printf("%d frames %d x %d: forward through all rows %.0f ms (%.2f ms a click, slowest %.1f ms); "
              "one row back %.1f ms\n",
              frames, editor.Document().Width(), editor.Document().Height(), total, total / frames, slowest, back);
  std::printf("composed from the first frame, as each click was before:");
  for (int row : {frames / 4, frames / 2, 3 * frames / 4, frames - 1})
    std::printf("  row %d %.1f ms", row, bench::MillisecondsOf([&] { ComposedFrame(editor.Document(), row); }));
  std::printf("\n");
  if (!wasComposed)
    editor.ToggleComposedStill();
  return 0;
}
