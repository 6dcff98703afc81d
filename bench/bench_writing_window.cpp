// How long the main window stops answering while it writes a large
// animation: the animation is opened in the window, saved through Save As
// and exported through Save As Macromedia Flash, and a timer ticking every
// 10 ms measures the longest time between two turns of the event loop,
// beside the whole time and the peak of the memory each took.
//
//   bench_writing_window [FILE.gif]   (default: 150 striped frames, 1920 x 1080)
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "animation_editor.h"
#include "bench_animations.h"
#include "bench_user_interface.h"
#include "command_table.h"
#include "gif_main_form.h"
#include "process_memory.h"

using namespace avuz;

namespace {

// Runs the command writing to file; false when nothing was written.
bool Measure(TfrmGifMain& window, bench::BenchUserInterface& ui, CommandTag command, const char* what,
             const QString& file) {
  ui.save = file;
  QElapsedTimer sinceTick, whole;
  qint64 longest = 0;
  QTimer ticks;
  ticks.setInterval(10);
  QObject::connect(&ticks, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
  const long before = bench::ResidentKilobytes();
  bench::ResetPeakResident();
  ticks.start();
  sinceTick.start();
  whole.start();
  window.Action(command)->trigger();
  longest = std::max(longest, sinceTick.elapsed());
  const qint64 total = whole.elapsed();
  const long peak = bench::PeakResidentKilobytes();
  std::printf("%-6s %lld ms in all, the window waited %lld ms at most between turns; "
              "resident memory %ld MB before, at most %ld MB during; file %lld bytes\n",
              what, static_cast<long long>(total), static_cast<long long>(longest), before / 1024, peak / 1024,
              static_cast<long long>(QFileInfo(file).size()));
  return QFileInfo::exists(file);
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("large.gif");
  if (argc <= 1)
    bench::StripedAnimation(1920, 1080, 150, 16, 4)->SaveToFile(QFile::encodeName(path).toStdString());
  bench::BenchUserInterface ui;
  ui.file = path;
  TfrmGifMain window(ui);
  window.Action(cmdOpen)->trigger();
  const TGIFImage& document = window.Editor().Document();
  if (document.Frames().Count() == 0) {
    std::fprintf(stderr, "the animation did not open\n");
    return 1;
  }
  std::printf("%d frames, %d x %d\n", document.Frames().Count(), document.Width(), document.Height());
  const bool saved = Measure(window, ui, cmdSaveAs, "GIF", dir.filePath("saved.gif"));
  const bool exported = Measure(window, ui, cmdSaveAsFlash, "Flash", dir.filePath("large.swf"));
  return saved && exported ? 0 : 1;
}
