// The viewer core on the emulated PC, driven by key scripts with the virtual
// clock: what one key costs in the core alone, without any terminal.
//
// Each iteration runs one script of kKeys keys from the start of the
// viewer; items_per_second is keys a second (the start-up is shared by the
// keys of a run).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/script/script_frontend.h"
#include "host/image/image_file.h"

namespace paginex::bench {
namespace {

constexpr int kKeys = 200;

LoadedImage Build(const std::string& text) {
  DocumentSource source;
  source.text = NormaliseLineEnds({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  LoadResult loaded = LoadImage(BuildImage(source).file);
  if (!loaded.image) throw std::runtime_error("the benchmark's document was refused");
  return std::move(*loaded.image);
}

// Every line 80 characters with a colour change every four.
std::string DenseColouredText(int lines) {
  static const char* const kColours[] = {"~1E", "~4F", "~2A", "~70", "~1F", "~3B", "~5D", "~6E"};
  std::string text;
  for (int line = 0; line < lines; ++line) {
    for (int cell = 0; cell < 80; cell += 4) text += std::string(kColours[(line + cell) % 8]) + "word";
    text += "\n";
  }
  return text;
}

// About as large as a document can be, numbered lines of prose; the last
// line holds mark 1.
std::string LargestText() {
  std::string text;
  for (int line = 1; text.size() < 56'000; ++line) {
    text += "Line " + std::to_string(line) + " of the largest text the viewer can hold\n";
  }
  return text + "~#1the mark\n";
}

std::string Repeated(const std::string& keys, int times) {
  std::string script;
  for (int i = 0; i < times; ++i) script += keys + " ";
  return script;
}

void RunScript(benchmark::State& state, const LoadedImage& image, const std::string& script,
               int keys) {
  for (auto _ : state) {
    ScriptRun run(image, std::string_view(script));
    run.Run();
    benchmark::DoNotOptimize(run.Pc().Cell(1, 0));
  }
  state.SetItemsProcessed(state.iterations() * keys);
}

// A full display cycle of a page where every cell is coloured: PgDn and
// PgUp by turns.
void BM_DenseColouredPageDisplayCycle(benchmark::State& state) {
  const LoadedImage image = Build(DenseColouredText(60));
  RunScript(state, image, Repeated("PgDn PgUp", kKeys / 2), kKeys);
}
BENCHMARK(BM_DenseColouredPageDisplayCycle)->Unit(benchmark::kMillisecond);

// One line down: the text area scrolls and one line is drawn.
void BM_OneLineScroll(benchmark::State& state) {
  const LoadedImage image = Build(DenseColouredText(kKeys + 30));
  RunScript(state, image, Repeated("Down", kKeys), kKeys);
}
BENCHMARK(BM_OneLineScroll)->Unit(benchmark::kMillisecond);

// A search that finds nothing reads the whole largest document; C searches
// again.
void BM_SearchWithoutAHit(benchmark::State& state) {
  const LoadedImage image = Build(LargestText());
  RunScript(state, image, "f \"nowhere\" Enter " + Repeated("c", kKeys - 1), kKeys);
}
BENCHMARK(BM_SearchWithoutAHit)->Unit(benchmark::kMillisecond);

// F1 finds mark 1 on the last line, from the top and then all the way round.
void BM_MarkJumpThroughTheLargest(benchmark::State& state) {
  const LoadedImage image = Build(LargestText());
  RunScript(state, image, Repeated("F1", kKeys), kKeys);
}
BENCHMARK(BM_MarkJumpThroughTheLargest)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace paginex::bench

BENCHMARK_MAIN();
