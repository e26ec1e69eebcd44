// RenderPolyline of a 32768-point ring result on the 500 x 500 surface, in
// each command's style, with the window's default check boxes (Vertices and
// ClosedCurve checked) and with random colours per point.
//
// The time is the drawing alone: the surface is filled white outside the
// timing, as the commands clear it before they draw.

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "actions/Commands.h"
#include "core/Point.h"
#include "core/Random.h"
#include "render/Colors.h"
#include "render/DrawSurface.h"
#include "render/RenderPolyline.h"
#include "tests/support/ReferenceRing.h"

namespace {

using pelorin::DrawSurface;
using pelorin::TPoint;

class Hooks : public pelorin::RenderHooks {
 public:
  bool vertices = true, rndColors = false, closed = true;
  bool DrawMarkers() override { return vertices; }
  bool RandomColourPerPoint() override { return rndColors; }
  bool CloseCurve() override { return closed; }
  void PointDrawn(int, const TPoint& p) override { benchmark::DoNotOptimize(p); }
  bool PumpAndCheckStop() override { return false; }
};

const std::vector<TPoint>& Ring() {
  static const std::vector<TPoint> ring =
      pelorin::test_support::ReferenceRing(2021, pelorin::kCapacity);
  return ring;
}

// The style of the named command, whether the brush is clear (ring markers)
// or solid white (discs), and whether RndColors is checked.
void BM_RenderRing(benchmark::State& state, std::string_view command, bool clearBrush,
                   bool rndColors) {
  const pelorin::RenderStyle style = pelorin::CommandNamed(command).Rendering();
  const std::vector<TPoint>& ring = Ring();
  DrawSurface s;
  Hooks hooks;
  hooks.rndColors = rndColors;
  pelorin::RandomSource rng;
  rng.randSeed = 2021;
  for (auto _ : state) {
    state.PauseTiming();
    s.SetBrushColor(pelorin::clWhite);
    s.FillRect(0, 0, DrawSurface::kAreaSize, DrawSurface::kAreaSize);
    if (clearBrush) s.SetBrushClear();
    s.SetPen(pelorin::clBlue, 1);
    s.TakeDirty();
    state.ResumeTiming();
    pelorin::RenderPolyline(s, rng, ring.data(), static_cast<int>(ring.size()), style, ring[0],
                            hooks);
    benchmark::DoNotOptimize(s.Image().constBits());
  }
}

constexpr int kRepetitions = 9;

BENCHMARK_CAPTURE(BM_RenderRing, SmoothFFT_discs, "SmoothFFT", false, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(BM_RenderRing, DouglasPeucker_rings, "DouglasPeucker", true, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(BM_RenderRing, ResetPoints_rings, "ResetPoints", true, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(BM_RenderRing, ResetPoints_random_colours, "ResetPoints", true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions);

}  // namespace

BENCHMARK_MAIN();
