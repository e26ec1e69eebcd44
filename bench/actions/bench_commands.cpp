// Every command of the command table through the recording host at the full
// capacity of 32768 points, drawing and writing its snapshot (and
// vertices.txt) included. The list comes from the table: a new command is
// measured without an edit here.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "actions/Commands.h"
#include "actions/FileNames.h"
#include "actions/Program.h"
#include "core/FourierSmoother.h"
#include "core/Point.h"
#include "io/VerticesFile.h"
#include "render/BitmapFile.h"
#include "render/Colors.h"
#include "render/RenderPolyline.h"
#include "tests/actions/TestHost.h"

namespace {

using pelorin::CheckSetting;
using pelorin::Command;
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

  // A points file of the current ring, one "x, y" line per point, made the
  // file InitFromFile loads.
  void UseRingFile() {
    const std::string path = host.PathOf("ring.txt");
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kCapacity; ++i)
      out << pelorin::FormatVertex(program.ws().pinn[i]) << "\r\n";
    program.ws().dataFileName = path;
  }

  // One run of the command. An algorithm runs on the full ring each time
  // (put back outside the timing).
  void RunOnce(benchmark::State& state, const Command& command) {
    if (command.algorithm) {
      state.PauseTiming();
      program.Run("ResetPoints");
      state.ResumeTiming();
    }
    program.Run(command);
  }
};

// Settings a command is also measured at, besides the defaults.
struct Variant {
  const char* command;
  const char* label;
  SpinSetting spin;
  int value;
};
const Variant kVariants[] = {
    {"SmoothFIR", "KernelParam128", SpinSetting::KernelParam, 128},  // the longest window
};

void TimeCommand(benchmark::State& state, const Command& command, const Variant* variant) {
  Bench b;
  if (variant != nullptr) b.host.spins[variant->spin] = variant->value;
  if (command.name == "InitFromFile") b.UseRingFile();
  for (auto _ : state) b.RunOnce(state, command);
  state.counters["nCount"] = b.program.ws().nCount;
}

// Five repetitions; the library picks the iterations of each (one for the
// slow ones).
void Register(const Command& command, const Variant* variant) {
  std::string name = "BM_" + std::string(command.name);
  if (variant != nullptr) name += std::string("_") + variant->label;
  benchmark::RegisterBenchmark(
      name.c_str(),
      [&command, variant](benchmark::State& state) { TimeCommand(state, command, variant); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Repetitions(5);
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

// The check boxes as the command frame hands them to the renderer.
class HostHooks final : public pelorin::RenderHooks {
 public:
  explicit HostHooks(TestHost& host) : host_(host) {}
  bool DrawMarkers() override { return host_.ReadCheck(CheckSetting::Vertices); }
  bool RandomColourPerPoint() override { return host_.ReadCheck(CheckSetting::RndColors); }
  bool CloseCurve() override { return host_.ReadCheck(CheckSetting::ClosedCurve); }
  void PointDrawn(int, const pelorin::TPoint&) override {}
  bool PumpAndCheckStop() override { return false; }

 private:
  TestHost& host_;
};

// What SmoothFFT does besides the transform, step for step: clear, draw the
// 32768 result points in its style, commit and list them, write
// vertices.txt and the snapshot. (The transform's run time varies by more
// than this on a shared machine, so the difference of two runs cannot show it.)
void BM_SmoothFFT_DrawAndSave(benchmark::State& state) {
  Bench b;
  Program& p = b.program;
  pelorin::Workspace& ws = p.ws();
  const pelorin::RenderStyle style = pelorin::CommandNamed("SmoothFFT").Rendering();
  for (auto _ : state) {
    pelorin::DrawSurface& s = p.surface();
    s.SetBrushColor(pelorin::clWhite);
    s.FillRect(0, 0, pelorin::DrawSurface::kAreaSize, pelorin::DrawSurface::kAreaSize);
    s.SetPen(pelorin::clBlue, 1);
    HostHooks hooks(b.host);
    pelorin::RenderPolyline(s, p.rng(), ws.pout.data(), kCapacity, style, ws.pout[0], hooks);
    std::vector<std::string> lines;
    lines.reserve(kCapacity);
    for (int l = 0; l < kCapacity; ++l) lines.push_back(pelorin::FormatVertex(ws.pout[l]));
    ws.Commit(ws.pout.data(), kCapacity);
    b.host.ClearList(pelorin::ListId::Vertices);
    b.host.AppendLines(pelorin::ListId::Vertices, lines);
    pelorin::WriteVertices(b.host.PathOf(std::string(pelorin::kVerticesFile)), lines);
    pelorin::WriteBitmapFile(
        b.host.PathOf(pelorin::SeedSnapshotName(pelorin::SnapshotPrefixOf("SmoothFFT"), "2021")),
        s.Image());
  }
}

BENCHMARK(BM_SmoothFFT_DrawAndSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SmoothFFT_TransformOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  for (const Command& command : pelorin::Commands()) {
    // Guarded commands with a body; STOP acts at once and has nothing to measure.
    if (!command.guarded || command.body == nullptr) continue;
    Register(command, nullptr);
    for (const Variant& v : kVariants) {
      if (command.name == v.command) Register(command, &v);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
