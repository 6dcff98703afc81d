// How long the frames list takes to fill its thumbnails after Open: the
// editor opens the file, then the event loop runs until every row has its
// picture (one per turn, as in the window). Prints the Open time, the fill
// time and the resident memory after both, then how long Select All takes.
//
//   bench_thumbnails FILE.gif
//   bench_thumbnails [WIDTH HEIGHT FRAMES]   (generated; default 640 360 449)
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "animation_editor.h"
#include "bench_animations.h"
#include "bench_user_interface.h"
#include "command_table.h"
#include "gif/gif_image.h"

using namespace avuz;

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  QString path;
  if (argc == 2) {
    path = QString::fromLocal8Bit(argv[1]);
  } else {
    const int width = argc > 3 ? std::atoi(argv[1]) : 640;
    const int height = argc > 3 ? std::atoi(argv[2]) : 360;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 449;
    path = dir.filePath("generated.gif");
    bench::StripedAnimation(width, height, frames, 16, 10)->SaveToFile(QFile::encodeName(path).toStdString());
  }

  bench::BenchUserInterface ui;
  ui.file = path;
  TAnimationEditor editor(ui);
  auto started = std::chrono::steady_clock::now();
  editor.DispatchCommand(cmdOpen);
  const double openSeconds = SecondsSince(started);
  const TGIFImage& document = editor.Document();
  const int frames = document.Frames().Count();
  if (frames == 0) {
    std::fprintf(stderr, "the animation did not open\n");
    return 1;
  }
  const long opened = bench::ResidentKilobytes();

  auto filled = [&] {
    const auto& rows = editor.Rows();
    return std::all_of(rows.begin(), rows.end(), [](const TFrameRow& row) { return !row.thumbnail.isNull(); });
  };
  started = std::chrono::steady_clock::now();
  while (!filled())
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  const double fillSeconds = SecondsSince(started);

  // Selecting every row shows one frame, however many rows there are.
  started = std::chrono::steady_clock::now();
  editor.DispatchCommand(cmdSelectAll);
  const double selectAllSeconds = SecondsSince(started);

  std::printf("%s: %d x %d, %d frames\n", QFile::encodeName(path).constData(), document.Width(), document.Height(),
              frames);
  std::printf("open %.3f s (%ld KiB), thumbnails filled in %.3f s (%ld KiB), %.2f ms per frame\n", openSeconds,
              opened, fillSeconds, bench::ResidentKilobytes(), fillSeconds * 1000 / frames);
  std::printf("select all %.3f s\n", selectAllSeconds);
  return 0;
}
