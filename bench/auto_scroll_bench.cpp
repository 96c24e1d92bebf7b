// What the viewer in the terminal costs while it scrolls by itself at the
// pace it starts with, 8 ticks a line (about 0.44 s): between two steps it
// sleeps until the next tick, so it should use at most 0.2% of one core.
//
// Reported as the manual time of each iteration, the viewer's processor time
// over five seconds of scrolling, and as counters: that time as a share of
// one core (cpu_percent) and the lines that entered the screen meanwhile.
#include <benchmark/benchmark.h>

#include <chrono>
#include <set>
#include <string>
#include <string_view>

#include "viewer_on_pty.h"

namespace paginex::bench {
namespace {

// Long enough to go on scrolling for far longer than the benchmark runs.
constexpr int kDocumentLines = 2000;
constexpr std::chrono::seconds kWatched(5);
constexpr std::string_view kCtrlS = "\x13";

// The numbered lines of the document found in what the viewer drew: each
// step draws the one line that enters at the bottom.
int LinesDrawn(std::string_view output) {
  constexpr std::string_view kLine = "Line ";
  std::set<int> numbers;
  for (size_t at = output.find(kLine); at != std::string_view::npos;
       at = output.find(kLine, at + 1)) {
    int number = 0;
    size_t digit = at + kLine.size();
    for (; digit < output.size() && output[digit] >= '0' && output[digit] <= '9'; ++digit) {
      number = number * 10 + (output[digit] - '0');
    }
    if (digit > at + kLine.size()) numbers.insert(number);
  }
  return static_cast<int>(numbers.size());
}

void BM_ViewerAutoScrolling(benchmark::State& state) {
  const DocumentOnDisk document(kDocumentLines);
  ViewerOnPty viewer(document.path());
  viewer.Type(kCtrlS);
  std::chrono::duration<double> cpu_time{};
  std::string drawn;
  for (auto _ : state) {
    const ViewerOnPty::Watched watched = viewer.Watch(kWatched);
    const std::chrono::duration<double> used = watched.cpu_time;
    state.SetIterationTime(used.count());
    cpu_time += used;
    drawn += watched.output;
  }
  const int lines = LinesDrawn(drawn);
  if (lines == 0) state.SkipWithError("the viewer did not scroll");
  const std::chrono::duration<double> wall_time = kWatched * state.iterations();
  state.counters["cpu_percent"] = 100.0 * cpu_time / wall_time;
  state.counters["lines"] = lines;
}
BENCHMARK(BM_ViewerAutoScrolling)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace paginex::bench

BENCHMARK_MAIN();
