// MakeRing at full capacity (the default ring's parameters, 32768 points).

#include <benchmark/benchmark.h>

#include "core/Random.h"
#include "core/Ring.h"
#include "core/Workspace.h"

namespace {

void BM_MakeRing(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  pelorin::Workspace ws;
  ws.Allocate();
  pelorin::RandomSource rng;
  for (auto _ : state) {
    rng.randSeed = 2021;
    pelorin::MakeRing(ws, rng, n, 180, 45, 250, 250);
    benchmark::DoNotOptimize(ws.pinn.data());
  }
}

BENCHMARK(BM_MakeRing)->Arg(200)->Arg(pelorin::kCapacity)->Unit(benchmark::kMillisecond)
    ->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
