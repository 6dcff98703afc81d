// The optimization wizard on a large animation when the user goes Back and
// Next again while the results are being worked out: each Next starts a run
// on copies of the animation, each Back abandons it. Reports how long the
// last run takes to show its results, how long until every worker is idle,
// the CPU time spent and the resident memory at its highest.
//
//   bench_wizard_back_next [FILE.gif [ROUNDS]]
//     (default: 150 striped frames of 1920 x 1080, 4 rounds of Back, Next)
#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

#include "bench_animations.h"
#include "bench_user_interface.h"
#include "dialogs/gif_optimize_form.h"
#include "gif/gif_image.h"

using namespace avuz;

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void PumpUntil(const std::function<bool()>& condition) {
  while (!condition())
    QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void PumpFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  PumpUntil([&] { return timer.elapsed() >= milliseconds; });
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::unique_ptr<TGIFImage> document;
  if (argc > 1) {
    document = std::make_unique<TGIFImage>();
    document->LoadFromFile(argv[1]);
  } else {
    document = bench::StripedAnimation(1920, 1080, 150, 16, 5);
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 4;
  bench::BenchUserInterface ui;
  long peak = 0;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, bench::ResidentKilobytes()); });
  sampler.start(10);
  const long opened = bench::ResidentKilobytes();
  TfrmGifOptimize wizard(ui, *document);
  PumpUntil([&] { return !wizard.Working(); });
  QElapsedTimer clock;
  clock.start();
  const double cpuBefore = CpuSeconds();
  wizard.btnNextClick();
  wizard.btnNextClick();
  for (int i = 0; i < rounds; ++i) {
    PumpFor(300);
    wizard.btnBackClick();
    wizard.btnNextClick();
  }
  PumpUntil([&] { return !wizard.Working(); });
  const double shown = clock.elapsed() / 1000.0;
  QThreadPool::globalInstance()->waitForDone();
  const double idle = clock.elapsed() / 1000.0;
  peak = std::max(peak, bench::ResidentKilobytes());
  std::printf("%d frames %d x %d, %d rounds of Back, Next 300 ms apart: results shown after %.1f s, workers idle "
              "after %.1f s, CPU %.1f s, resident memory %ld MB with the animation, at most %ld MB\n",
              document->Frames().Count(), document->Width(), document->Height(), rounds, shown, idle,
              CpuSeconds() - cpuBefore, opened / 1024, peak / 1024);
  return 0;
}
