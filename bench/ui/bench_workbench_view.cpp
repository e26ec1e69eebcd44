// Frames of the workbench's view at 32 768 points: a 32 768-point ring and
// its Douglas-Peucker result (tolerance 2) with the Hausdorff segment and
// vertex marks, painted into an image as the screen would get them, pans
// and wheel zooms alternating, at the fitted scale and zoomed in 16 times.
// A pan moves by whole pixels, as a drag does.
//
// Three views get the same transforms, their frames alternating: the view
// as it is; the same with the input coloured by its distance to the result;
// and the painting that came before (every line through the painter on
// every frame, kept here as OldView), for the comparison in one run. Each
// set runs with no busy process of its own and with one per core, with the
// parallel helper on all threads and on 2 (painting is the window's thread
// alone; the helper's count is set all the same, so the figures sit beside
// the other benchmarks'). First, what the colouring's distances cost the
// worker thread (VertexDistancesTo of the input against the result).
// Usage: QT_QPA_PLATFORM=offscreen
// bench_workbench_view [frames [coloured.png]] (the second writes the
// coloured view's fitted frame, to look at)

#include <QApplication>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/core/busy_processes.h"
#include "bench/core/spread.h"
#include "core/MeasuredRun.h"
#include "core/Parallel.h"
#include "core/Ring.h"
#include "ui/workbench/CurveView.h"

using namespace pelorin;
using namespace pelorin::workbench;

namespace {

// The view's painting before the scene was kept: every segment and mark
// through the painter on every frame.
class OldView : public QWidget {
 public:
  std::vector<ViewCurve> curves;
  QImage backdrop;
  ViewSegment hausdorff;
  ViewTransform view;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(96, 96, 96));
    PaintBackdrop(painter);
    for (const ViewCurve& c : curves) PaintCurve(painter, c);
    PaintHausdorff(painter);
  }

 private:
  void PaintBackdrop(QPainter& painter) const {
    const ViewPoint topLeft = view.ToSurface({0, 0});
    const ViewPoint bottomRight = view.ToSurface({double(width()), double(height())});
    const int x0 = std::max(0, static_cast<int>(std::floor(topLeft.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(topLeft.y)));
    const int x1 = std::min(backdrop.width(), static_cast<int>(std::ceil(bottomRight.x)));
    const int y1 = std::min(backdrop.height(), static_cast<int>(std::ceil(bottomRight.y)));
    if (x1 <= x0 || y1 <= y0) return;
    const ViewPoint a = view.ToScreen({double(x0), double(y0)});
    const ViewPoint b = view.ToScreen({double(x1), double(y1)});
    painter.drawImage(QRectF(a.x, a.y, b.x - a.x, b.y - a.y), backdrop,
                      QRectF(x0, y0, x1 - x0, y1 - y0));
  }
  void PaintCurve(QPainter& painter, const ViewCurve& c) const {
    auto screen = [this](const TPoint& p) {
      const ViewPoint s = view.ToScreen({p.x + 0.5, p.y + 0.5});
      return QPointF(s.x, s.y);
    };
    const QRectF shown = QRectF(rect()).adjusted(-2, -2, 2, 2);
    std::vector<QLineF> lines;
    for (const CurveSegment& s : c.curve.segments) {
      const QLineF line(screen(s.a), screen(s.b));
      if (std::max(line.x1(), line.x2()) < shown.left() ||
          std::min(line.x1(), line.x2()) > shown.right() ||
          std::max(line.y1(), line.y2()) < shown.top() ||
          std::min(line.y1(), line.y2()) > shown.bottom())
        continue;
      lines.push_back(line);
    }
    painter.setPen(QPen(c.colour, 1));
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    std::vector<QRectF> marks;
    if (c.vertices) {
      for (const TPoint& v : c.curve.vertices) {
        const QPointF p = screen(v);
        if (shown.contains(p)) marks.emplace_back(p.x() - 1.5, p.y() - 1.5, 3, 3);
      }
    }
    painter.setBrush(Qt::NoBrush);
    painter.drawRects(marks.data(), static_cast<int>(marks.size()));
  }
  void PaintHausdorff(QPainter& painter) const {
    const ViewPoint a = view.ToScreen({hausdorff.from.x + 0.5, hausdorff.from.y + 0.5});
    const ViewPoint b = view.ToScreen({hausdorff.to.x + 0.5, hausdorff.to.y + 0.5});
    const QLineF line(a.x, a.y, b.x, b.y);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(line);
    painter.setPen(QPen(QColor(255, 230, 0), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(line);
  }
};

double FrameMs(QWidget& view, QImage& target) {
  const auto t0 = std::chrono::steady_clock::now();
  view.render(&target);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Median, range, and how many frames missed a 60 Hz screen's 16 ms.
void Report(const std::string& what, std::vector<double> ms) {
  const auto late = std::count_if(ms.begin(), ms.end(), [](double t) { return t > 16; });
  const size_t count = ms.size();
  const bench::Spread s = bench::SpreadOf(std::move(ms));
  std::printf("  %-40s median %6.2f ms  range %6.2f .. %6.2f  over 16 ms: %td of %zu\n",
              what.c_str(), s.median, s.lo, s.hi, late, count);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
  constexpr int N = 32768;
  std::vector<TPoint> items = RingPoints(2021, N, 180, 45);
  const Algorithm& dp = *FindAlgorithm("DouglasPeucker");
  const MeasuredRun run = RunAndMeasure(dp, items, 2, true);
  const DrawnCurve input = BuildDrawnCurve(items, DrawRuleFor(dp, items, true));
  const DrawnCurve result = BuildDrawnCurve(run.result, DrawRuleFor(dp, run.result, true));
  const std::vector<ViewCurve> curves = {{input, QColor(150, 150, 150), "input", false},
                                         {result, QColor(0, 90, 255), "result", true}};
  const DirectedDistance& d = run.measures.hausdorff.Max();
  QImage surface(500, 500, QImage::Format_RGB32);
  surface.fill(Qt::white);

  CurveView plain, coloured;
  OldView old;
  for (CurveView* v : {&plain, &coloured}) {
    v->resize(900, 650);
    v->SetBackdrop(surface);
    v->SetCurves(curves);
    v->SetHausdorff(ViewSegment{d.from, d.to});
  }
  coloured.SetDistanceColouring(DistanceColouring{0, VertexDistancesTo(input, result),
                                                  run.measures.hausdorff.inputToResult.value});
  old.resize(900, 650);
  old.curves = curves;
  old.backdrop = surface;
  old.hausdorff = ViewSegment{d.from, d.to};
  QImage target(plain.size(), QImage::Format_RGB32);
  if (argc > 2) {
    coloured.FitCurves();
    coloured.render(&target);
    target.save(argv[2]);
  }
  std::printf("workbench view, %d + %zu points, %d frames each, pans and zooms alternating\n", N,
              run.result.size(), frames);

  // What the colouring asks of the worker thread once per preview or run.
  for (const int threads : {0, 2}) {
    ParallelThreadsScope scope(threads);
    std::vector<double> ms;
    for (int i = 0; i < 9; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      const std::vector<double> far = VertexDistancesTo(input, result);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      if (far.size() != input.vertices.size() + 1) return 1;
    }
    Report("distances on " + std::to_string(ParallelThreads()) + " threads", ms);
  }

  const int cores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  for (const int busy : {0, cores}) {
    const bench::BusyProcesses load(busy);
    for (const int threads : {0, 2}) {
      ParallelThreadsScope scope(threads);
      std::printf("%d busy processes, parallel helper on %d threads\n", busy, ParallelThreads());
      for (const double zoom : {1.0, 16.0}) {
        plain.FitCurves();
        plain.ZoomBy(zoom);
        std::vector<double> pans[3], zooms[3];
        const auto frame = [&](std::vector<double>* into) {
          coloured.SetTransform(plain.Transform());
          old.view = plain.Transform();
          into[0].push_back(FrameMs(plain, target));
          into[1].push_back(FrameMs(coloured, target));
          into[2].push_back(FrameMs(old, target));
        };
        const int drawnBefore = plain.SceneDrawings();
        for (int i = 0; i < frames; ++i) {
          // Back and forth, so the view stays over the ring.
          const double step = (i / 10) % 2 ? -7 : 7;
          plain.SetTransform(Pan(plain.Transform(), step, step / 7 * 3));
          frame(pans);
          plain.SetTransform(ZoomAt(plain.Transform(), {450, 325}, (i / 10) % 2 ? 1 / 1.1 : 1.1));
          frame(zooms);
        }
        const std::string label = zoom == 1 ? "fitted" : "zoomed in 16x";
        const char* ways[3] = {"", ", coloured", ", old way"};
        for (int w = 0; w < 3; ++w) {
          Report("pan frame, " + label + ways[w], pans[w]);
          Report("zoom frame, " + label + ways[w], zooms[w]);
        }
        std::printf("  scenes drawn: %d of %d frames\n", plain.SceneDrawings() - drawnBefore,
                    2 * frames);
      }
    }
  }
  return 0;
}
