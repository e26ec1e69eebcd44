// Every command through the recording host at the full capacity of 32768
// points, drawing and writing its snapshot (and vertices.txt) included.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "actions/Frame.h"
#include "actions/Program.h"
#include "core/Point.h"
#include "core/FourierSmoother.h"
#include "io/VerticesFile.h"
#include "render/Colors.h"
#include "render/RenderPolyline.h"
#include "tests/actions/TestHost.h"

namespace {

using pelorin::CheckSetting;
using pelorin::kCapacity;
using pelorin::Program;
using pelorin::SpinSetting;
using pelorin::testing::TestHost;

// A started program with the point count at the capacity: the start-up ring
// has 32768 points.
struct Bench {
  TestHost host;
  Program program{host, host.TempDir()};

  Bench() {
    host.recordEvents = false;
    host.spins[SpinSetting::NumPoints] = kCapacity;
    program.Start();
  }

  // A points file of the current ring, one "x, y" line per point.
  std::string WriteRingFile() {
    const std::string path = host.PathOf("ring.txt");
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kCapacity; ++i) out << pelorin::FormatVertex(program.ws().pinn[i]) << "\r\n";
    return path;
  }

  // The command once per iteration, each time on the full ring (put back
  // outside the timing).
  void TimeOnFullRing(benchmark::State& state, void (Program::*command)()) {
    for (auto _ : state) {
      state.PauseTiming();
      program.Run("ResetPoints");
      state.ResumeTiming();
      (program.*command)();
    }
  }
};

void BM_InitRandom(benchmark::State& state) {
  Bench b;
  for (auto _ : state) b.program.Run("InitRandom");
  state.counters["points"] = b.program.ws().nCount;
}

void BM_ResetPoints(benchmark::State& state) {
  Bench b;
  for (auto _ : state) b.program.Run("ResetPoints");
  state.counters["points"] = b.program.ws().nCount;
}

void BM_InitFromFile(benchmark::State& state) {
  Bench b;
  const std::string path = b.WriteRingFile();
  for (auto _ : state) b.program.FileDropped(path);
  state.counters["points"] = b.program.ws().nCount;
}

void BM_SmartDecimationChain(benchmark::State& state) {
  Bench b;
  b.TimeOnFullRing(state, &Program::SmartDecimation);
  state.counters["result"] = b.program.ws().nCount;
}

void BM_DouglasPeucker(benchmark::State& state) {
  Bench b;
  b.TimeOnFullRing(state, &Program::DouglasPeucker);
  state.counters["result"] = b.program.ws().nCount;
}

void BM_SmoothFIR_M128(benchmark::State& state) {
  Bench b;
  b.host.spins[SpinSetting::KernelParam] = 128;
  b.TimeOnFullRing(state, &Program::SmoothFIR);
  state.counters["points"] = b.program.ws().nCount;
}

void BM_SmoothFFT(benchmark::State& state) {
  Bench b;
  b.TimeOnFullRing(state, &Program::SmoothFFT);
  state.counters["points"] = b.program.ws().nCount;
}

// The transform pair alone, on the same ring.
void BM_SmoothFFT_TransformOnly(benchmark::State& state) {
  Bench b;
  std::vector<pelorin::TPoint> out(kCapacity);
  for (auto _ : state) {
    pelorin::SpectrumBuffers buffers;
    const auto stats = pelorin::SmoothSpectrum(b.program.ws().pcur.data(), kCapacity, 200.0,
                                               out.data(), buffers, {});
    benchmark::DoNotOptimize(stats);
  }
}

// What SmoothFFT does besides the transform, step for step: clear, draw the
// 32768 result points in its style, commit and list them, write
// vertices.txt and the snapshot. (The transform's run time varies by more
// than this on a shared machine, so the difference of two runs cannot show it.)
void BM_SmoothFFT_DrawAndSave(benchmark::State& state) {
  Bench b;
  Program& p = b.program;
  pelorin::Workspace& ws = p.ws();
  for (auto _ : state) {
    pelorin::DrawSurface& s = p.surface();
    s.SetBrushColor(pelorin::clWhite);
    s.FillRect(0, 0, pelorin::DrawSurface::kAreaSize, pelorin::DrawSurface::kAreaSize);
    s.SetPen(pelorin::clBlue, 1);
    const bool debug = b.host.ReadCheck(CheckSetting::Debug);
    pelorin::CommandHooks hooks(p, [&](int j, const pelorin::TPoint& q) {
      if (debug) b.host.AppendLine(pelorin::ListId::Debug, std::to_string(j) + std::to_string(q.x));
    });
    pelorin::RenderPolyline(s, p.rng(), ws.pout.data(), kCapacity, pelorin::RenderKind::SmoothFFT,
                            ws.pout[0], hooks);
    std::vector<std::string> lines;
    lines.reserve(kCapacity);
    for (int l = 0; l < kCapacity; ++l) lines.push_back(pelorin::FormatVertex(ws.pout[l]));
    ws.Commit(ws.pout.data(), kCapacity);
    b.host.ClearList(pelorin::ListId::Vertices);
    b.host.AppendLines(pelorin::ListId::Vertices, lines);
    pelorin::WriteVertices(b.host.PathOf("vertices.txt"), lines);
    s.SaveBitmap(b.host.PathOf("zzzSmoothFFT-2021.bmp"));
  }
}

constexpr int kRepetitions = 5;

BENCHMARK(BM_InitRandom)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_ResetPoints)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_InitFromFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_SmartDecimationChain)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_DouglasPeucker)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_SmoothFIR_M128)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_SmoothFFT)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SmoothFFT_DrawAndSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_SmoothFFT_TransformOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
