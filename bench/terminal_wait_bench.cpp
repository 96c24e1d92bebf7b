// What the viewer in the terminal costs while it waits for a key: the
// processor time it uses in each second of waiting. Near zero: the wait
// sleeps in the terminal's input until a key comes.
//
// Reported as the manual time of each iteration: the viewer's processor
// time over one second of waiting.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/image_file.h"
#include "viewer_on_pty.h"

namespace paginex::bench {
namespace {

namespace fs = std::filesystem;

// A document of a few pages, written as an image file for the viewer.
fs::path WriteDocument() {
  std::string text;
  for (int line = 1; line <= 100; ++line) text += "Line " + std::to_string(line) + " of the text\n";
  DocumentSource source;
  source.text = NormaliseLineEnds({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  const std::vector<uint8_t> image = BuildImage(source);
  const fs::path path =
      fs::temp_directory_path() / ("paginex_bench_" + std::to_string(::getpid()) + ".exe");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  return path;
}

void BM_ViewerWaitingForAKey(benchmark::State& state) {
  const fs::path image = WriteDocument();
  {
    ViewerOnPty viewer(image.string());
    for (auto _ : state) {
      const auto before = viewer.CpuTime();
      viewer.Watch(std::chrono::seconds(1));
      const std::chrono::duration<double> used = viewer.CpuTime() - before;
      state.SetIterationTime(used.count());
    }
  }
  fs::remove(image);
}
BENCHMARK(BM_ViewerWaitingForAKey)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace paginex::bench

BENCHMARK_MAIN();
