// What the viewer in the terminal costs while it waits for a key: the
// processor time it uses in each second of waiting. Near zero: the wait
// sleeps in the terminal's input until a key comes.
//
// Reported as the manual time of each iteration: the viewer's processor
// time over one second of waiting.
#include <benchmark/benchmark.h>

#include <chrono>

#include "viewer_on_pty.h"

namespace paginex::bench {
namespace {

void BM_ViewerWaitingForAKey(benchmark::State& state) {
  const DocumentOnDisk document(100);
  ViewerOnPty viewer(document.path());
  for (auto _ : state) {
    const std::chrono::duration<double> used = viewer.Watch(std::chrono::seconds(1)).cpu_time;
    state.SetIterationTime(used.count());
  }
}
BENCHMARK(BM_ViewerWaitingForAKey)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace paginex::bench

BENCHMARK_MAIN();
