// Reading a full-capacity points text: trim, split and parse every line, the
// way the load command does before it stores the items.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/Point.h"
#include "io/PointsText.h"

namespace {

// kCapacity lines of random coordinates with every delimiter, CR LF endings,
// a separator line every 1000 lines.
std::string MakePointsText() {
  std::mt19937 rng(2021);
  std::uniform_int_distribution<int> coord(-100000, 100000);
  const char* delimiters[] = {",", "; ", " "};
  std::string text;
  for (int i = 0; i < pelorin::kCapacity; ++i) {
    if (i % 1000 == 999) {
      text += "stroke\r\n";
      continue;
    }
    text += std::to_string(coord(rng));
    text += delimiters[i % 3];
    text += std::to_string(coord(rng));
    text += "\r\n";
  }
  return text;
}

void BM_ReadPointsText(benchmark::State& state) {
  const std::string text = MakePointsText();
  for (auto _ : state) {
    const std::string_view trimmed = pelorin::TrimText(text);
    int64_t sum = 0;
    int items = 0;
    for (std::string_view line : pelorin::SplitLines(trimmed)) {
      if (auto item = pelorin::ParseLine(line)) {
        sum += item->x + item->y;
        ++items;
      }
    }
    benchmark::DoNotOptimize(sum);
    if (items != pelorin::kCapacity) state.SkipWithError("wrong item count");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["lines"] = pelorin::kCapacity;
}
BENCHMARK(BM_ReadPointsText)->Unit(benchmark::kMillisecond);

void BM_CountItems(benchmark::State& state) {
  const std::string text = MakePointsText();
  for (auto _ : state) benchmark::DoNotOptimize(pelorin::CountItems(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CountItems)->Unit(benchmark::kMillisecond);

// The same with the file read first, as a load does.
void BM_ReadPointsFile(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "pelorin-bench-points.txt").string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << MakePointsText();
  }
  for (auto _ : state) {
    const std::string text = *pelorin::ReadTextFile(path);
    int items = 0;
    for (std::string_view line : pelorin::SplitLines(pelorin::TrimText(text))) {
      if (pelorin::ParseLine(line)) ++items;
    }
    benchmark::DoNotOptimize(items);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadPointsFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
