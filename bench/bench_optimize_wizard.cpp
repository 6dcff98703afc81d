// The optimization wizard on a 100 MB animation: what the window waits for
// (making the two copies the worker gets) against what the worker does.
#include <benchmark/benchmark.h>

#include "bench_animations.h"
#include "gif/played_timeline.h"
#include "optimize/size_report.h"
#include "optimize/wizard_optimization.h"

namespace avuz {
namespace {

// 100 frames of 1000 x 1000 pixels.
TGIFImage& LargeAnimation() {
  static const auto image = bench::StripedAnimation(1000, 1000, 100, 8, 10);
  return *image;
}

void BM_WizardCopiesOnTheWindowThread(benchmark::State& state) {
  const TGIFImage& document = LargeAnimation();
  for (auto _ : state) {
    TGIFImage reference, working;
    PrepareWorkingCopy(reference, document);
    PrepareWorkingCopy(working, document);
    benchmark::DoNotOptimize(working.Frames().Count());
  }
}
BENCHMARK(BM_WizardCopiesOnTheWindowThread)->Unit(benchmark::kMillisecond);

void BM_WizardWorkOnTheWorker(benchmark::State& state) {
  const TGIFImage& document = LargeAnimation();
  for (auto _ : state) {
    TGIFImage reference, working;
    PrepareWorkingCopy(reference, document);
    PrepareWorkingCopy(working, document);
    RunOptimization(working, {});
    benchmark::DoNotOptimize(EncodedSize(working));
    if (state.range(0))
      benchmark::DoNotOptimize(PlaysTheSame(reference, working));
  }
}
BENCHMARK(BM_WizardWorkOnTheWorker)->Arg(0)->Arg(1)->ArgName("playback")->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace avuz

BENCHMARK_MAIN();
