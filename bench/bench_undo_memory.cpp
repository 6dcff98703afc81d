// Memory of the editor's undo history: an animation of about 100 M decoded
// pixels is opened, then 100 property edits (delays, disposals, the loop
// count) are made, each its own undo step, then all are undone and redone.
// Prints the process's resident memory after opening and after each stage,
// and the ratio to the memory after opening; the history shares every frame's
// pixels with the document, so the ratio should stay near 1. Each stage lets
// the list make its thumbnails first, as a running editor does. The time the
// Open command takes is printed too.
//
//   bench_undo_memory [WIDTH HEIGHT FRAMES]   (default 1920 1080 49)
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "animation_editor.h"
#include "bench_animations.h"
#include "bench_user_interface.h"
#include "command_table.h"
#include "gif/gif_image.h"

using namespace avuz;

namespace {

// Runs the event loop until every row has its thumbnail.
void SettleThumbnails(const TAnimationEditor& editor) {
  auto pending = [&] {
    return std::any_of(editor.Rows().begin(), editor.Rows().end(),
                       [](const TFrameRow& row) { return row.thumbnail.isNull(); });
  };
  while (pending())
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int width = argc > 3 ? std::atoi(argv[1]) : 1920;
  const int height = argc > 3 ? std::atoi(argv[2]) : 1080;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 49;

  QTemporaryDir dir;
  const QString path = dir.filePath("large.gif");
  bench::StripedAnimation(width, height, frames, 16, 10)->SaveToFile(QFile::encodeName(path).toStdString());

  bench::BenchUserInterface ui;
  ui.file = path;
  TAnimationEditor editor(ui);
  const auto started = std::chrono::steady_clock::now();
  editor.DispatchCommand(cmdOpen);
  const double openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (editor.Document().Frames().Count() != frames) {
    std::fprintf(stderr, "the animation did not open\n");
    return 1;
  }
  const double pixels = double(width) * height * frames;
  SettleThumbnails(editor);
  const long opened = bench::ResidentKilobytes();
  std::printf("%d x %d x %d frames = %.1f M pixels\n", width, height, frames, pixels / 1e6);
  std::printf("%-28s %8ld KiB  (Open took %.2f s)\n", "after opening", opened, openSeconds);

  auto report = [&](const char* stage) {
    SettleThumbnails(editor);
    const long now = bench::ResidentKilobytes();
    std::printf("%-28s %8ld KiB  %.3f x\n", stage, now, double(now) / double(opened));
  };

  // Each edit on another frame or property, so none merges with the last.
  for (int step = 0; step < 100; ++step) {
    const int row = step % frames;
    for (int i = 0; i < frames; ++i)
      editor.lvFilesSelectItem(i, i == row);
    switch (step % 3) {
    case 0: editor.spinDelayChange(0.2 + step / 100.0); break;
    case 1: editor.cboDisposalChange(step % 4); break;
    case 2:
      editor.spinPlayTimesChange(2 + step);
      editor.optLoopForeverClick(false);
      break;
    }
  }
  report("after 100 edits");
  int undone = 0;
  while (editor.CommandEnabled(cmdUndo)) {
    editor.DispatchCommand(cmdUndo);
    ++undone;
  }
  report(("after undoing " + std::to_string(undone)).c_str());
  while (editor.CommandEnabled(cmdRedo))
    editor.DispatchCommand(cmdRedo);
  report("after redoing them");
  return 0;
}
