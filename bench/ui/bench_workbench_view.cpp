// Frames of the workbench's view at 32 768 points: a 32 768-point ring and
// its Douglas-Peucker result (tolerance 2) with the Hausdorff segment and
// vertex marks, painted into an image as the screen would get them, pans
// and wheel zooms alternating, at the fitted scale and zoomed in 16 times.
// Painting is the window's thread alone; it is run with the parallel
// helper on all threads and on 2 all the same, so the figures sit beside
// the other benchmarks'. Usage: QT_QPA_PLATFORM=offscreen
// bench_workbench_view [frames]

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/core/spread.h"
#include "core/MeasuredRun.h"
#include "core/Parallel.h"
#include "core/Random.h"
#include "core/Ring.h"
#include "core/Workspace.h"
#include "ui/workbench/CurveView.h"

using namespace pelorin;
using namespace pelorin::workbench;

namespace {

double FrameMs(CurveView& view, QImage& target) {
  const auto t0 = std::chrono::steady_clock::now();
  view.render(&target);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void Report(const char* what, std::vector<double> ms) {
  const bench::Spread s = bench::SpreadOf(std::move(ms));
  std::printf("  %-32s median %6.2f ms  range %6.2f .. %6.2f\n", what, s.median, s.lo, s.hi);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
  constexpr int N = 32768;
  Workspace ws;
  ws.Allocate();
  RandomSource rng;
  rng.randSeed = 2021;
  MakeRing(ws, rng, N, 180, 45, 250, 250);
  std::vector<TPoint> items(ws.pinn.begin(), ws.pinn.begin() + N);
  const Algorithm& dp = *FindAlgorithm("DouglasPeucker");
  const MeasuredRun run = RunAndMeasure(dp, items, 2, true);

  CurveView view;
  view.resize(900, 650);
  QImage surface(500, 500, QImage::Format_RGB32);
  surface.fill(Qt::white);
  view.SetBackdrop(surface);
  view.SetCurves({{BuildDrawnCurve(items, DrawRuleFor(dp, items, true)), QColor(150, 150, 150),
                   "input", false},
                  {BuildDrawnCurve(run.result, DrawRuleFor(dp, run.result, true)),
                   QColor(0, 90, 255), "result", true}});
  const DirectedDistance& d = run.measures.hausdorff.Max();
  view.SetHausdorff(ViewSegment{d.from, d.to});
  QImage target(view.size(), QImage::Format_RGB32);
  std::printf("workbench view, %d + %zu points, %d frames each, pans and zooms alternating\n", N,
              run.result.size(), frames);

  for (int threads : {0, 2}) {
    ParallelThreadsScope scope(threads);
    std::printf("parallel helper on %d threads\n", ParallelThreads());
    for (double zoom : {1.0, 16.0}) {
      view.FitCurves();
      view.ZoomBy(zoom);
      std::vector<double> pans, zooms;
      for (int i = 0; i < frames; ++i) {
        // Back and forth, so the view stays over the ring.
        const double step = (i / 10) % 2 ? -7 : 7;
        view.SetTransform(Pan(view.Transform(), step, step / 2));
        pans.push_back(FrameMs(view, target));
        view.SetTransform(ZoomAt(view.Transform(), {450, 325}, (i / 10) % 2 ? 1 / 1.1 : 1.1));
        zooms.push_back(FrameMs(view, target));
      }
      const char* label = zoom == 1 ? "fitted" : "zoomed in 16x";
      Report((std::string("pan frame, ") + label).c_str(), pans);
      Report((std::string("zoom frame, ") + label).c_str(), zooms);
    }
  }
  return 0;
}
