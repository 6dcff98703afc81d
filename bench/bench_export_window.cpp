// How long the Export Images window stops answering while it writes every
// frame: a 1920 x 1080 animation is exported frame by frame as BMP through
// the window's OK button, and a timer ticking every 10 ms measures the
// longest time between two turns of the event loop, beside the whole time.
//
//   bench_export_window [WIDTH HEIGHT FRAMES]   (default 1920 1080 40)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench_animations.h"
#include "bench_user_interface.h"
#include "dialogs/exporter_form.h"
#include "gif/gif_image.h"

using namespace avuz;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int width = argc > 3 ? std::atoi(argv[1]) : 1920;
  const int height = argc > 3 ? std::atoi(argv[2]) : 1080;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 40;
  const auto document = bench::StripedAnimation(width, height, frames, 16, 4);

  QTemporaryDir dir;
  bench::BenchUserInterface ui;
  ui.save = dir.filePath("frame.bmp");
  UserInterface::ExporterRequest request;
  request.document = document.get();
  for (int i = 0; i < frames; ++i)
    request.captions << QString("Frame %1").arg(i + 1);
  request.folder = dir.path();
  TfrmExporter form(ui, request);
  form.lbExport->selectAll();
  form.optBitmap->click();

  QElapsedTimer sinceTick, whole;
  qint64 longest = 0;
  QTimer ticks;
  ticks.setInterval(10);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    longest = std::max(longest, sinceTick.restart());
  });
  ticks.start();
  sinceTick.start();
  whole.start();
  form.btnOkClick();
  longest = std::max(longest, sinceTick.elapsed());
  const qint64 total = whole.elapsed();
  std::printf("%d x %d x %d frames as BMP: %lld ms in all, the window waited %lld ms at most between turns\n",
              width, height, frames, static_cast<long long>(total), static_cast<long long>(longest));
  return QDir(dir.path()).entryList(QDir::Files).size() == frames ? 0 : 1;
}
