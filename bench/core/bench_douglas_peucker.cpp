// Simplify at full capacity on four inputs, next to
// - Boost.Geometry's Douglas-Peucker with a distance strategy of the same
//   metric as ours (distance to the whole line through the two ends, the
//   same double formula), checked to keep the same vertex set, and
// - GEOS's DouglasPeuckerSimplifier, the tool a user would pick instead; it
//   measures distances to the segment, so it keeps other vertices,
// and each of our split scans (the plain per-point distance, the scalar and
// the AVX2 cross-product scans) on its own. Ratios of the medians measured in
// this run are printed at the end.
//
// The whole run happens on a thread with a large stack: Boost's and GEOS's
// splits are recursive and a deep spiral would overflow an ordinary one.

#include <pthread.h>

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/register/point.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/core/geos_line.h"
#include "bench/core/spread.h"
#include "bench/core/timing_reporter.h"
#include "core/DouglasPeucker.h"
#include "core/Random.h"
#include "tests/support/ReferenceRing.h"

// A point that remembers its position in the input, so that Boost's result
// can be compared with ours position by position.
struct IndexedPoint {
  double x = 0, y = 0;
  int index = 0;
};
BOOST_GEOMETRY_REGISTER_POINT_2D(IndexedPoint, double, boost::geometry::cs::cartesian, x, y)

namespace {

using pelorin::TPoint;
namespace bg = boost::geometry;

// Distance from P to the whole line through A and B, as PointLineDistance
// forms it: |cross| / sqrt(len2). For the benchmark's inputs every term is an
// exact integer in doubles, so the values are ours bit for bit.
struct LineDistance {
  using equals_point_point_strategy_type = bg::strategy::within::cartesian_point_point;
  template <typename P, typename PS>
  double apply(const P& p, const PS& a, const PS& b) const {
    const double bx = bg::get<0>(b) - bg::get<0>(a), by = bg::get<1>(b) - bg::get<1>(a);
    const double px = bg::get<0>(p) - bg::get<0>(a), py = bg::get<1>(p) - bg::get<1>(a);
    return std::fabs(bx * py - by * px) / std::sqrt(bx * bx + by * by);
  }
};

}  // namespace

// What Boost asks of a point-to-segment distance strategy. The comparable
// form is the distance itself, so Boost compares the same values as ours.
namespace boost::geometry::strategy::distance::services {
template <>
struct tag<LineDistance> {
  using type = strategy_tag_distance_point_segment;
};
template <typename P, typename PS>
struct return_type<LineDistance, P, PS> {
  using type = double;
};
template <>
struct comparable_type<LineDistance> {
  using type = LineDistance;
};
template <>
struct get_comparable<LineDistance> {
  static LineDistance apply(const LineDistance& s) { return s; }
};
template <typename P, typename PS>
struct result_from_distance<LineDistance, P, PS> {
  template <typename T>
  static double apply(const LineDistance&, const T& value) {
    return static_cast<double>(value);
  }
};
}  // namespace boost::geometry::strategy::distance::services

namespace {

using BLine = bg::model::linestring<IndexedPoint>;
using LineDP = bg::strategy::simplify::douglas_peucker<IndexedPoint, LineDistance>;

constexpr int kN = pelorin::kCapacity;
constexpr double kTolerance = 2.0;

// The default ring's parameters with the point count raised to capacity.
std::vector<TPoint> Ring() { return pelorin::test_support::ReferenceRing(2021, kN); }

std::vector<TPoint> Walk() {
  pelorin::RandomSource rng;
  rng.randSeed = 2021;
  std::vector<TPoint> v(kN);
  TPoint p{250, 250};
  for (TPoint& q : v) {
    q = p;
    p.x += rng.RandomBetween(-5, 6);
    p.y += rng.RandomBetween(-5, 6);
  }
  return v;
}

// The corners of a square spiral with sides 1, 1, 2, 2, 3, 3, ...; going
// outward every split lands at the far end, so the split tree is a chain
// thousands deep. Outward, the deep branch is the first of each split;
// inward, the second.
std::vector<TPoint> Spiral(bool outward) {
  std::vector<TPoint> v;
  v.reserve(kN);
  int x = 0, y = 0, dx = 1, dy = 0, len = 1;
  while (static_cast<int>(v.size()) < kN) {
    for (int side = 0; side < 2 && static_cast<int>(v.size()) < kN; ++side) {
      v.push_back({x, y});
      x += dx * len;
      y += dy * len;
      const int t = dx;
      dx = -dy;
      dy = t;
    }
    ++len;
  }
  if (!outward) std::vector<TPoint>(v.rbegin(), v.rend()).swap(v);
  return v;
}

// (x, round(3000 sin(x / 500))): at 32767 points its half-span is 16383,
// the most the unchecked 32-bit scan takes; one point more and every range
// is checked for its own reach.
std::vector<TPoint> Sine(int n) {
  std::vector<TPoint> v;
  for (int x = 0; x < n; ++x)
    v.push_back({x, static_cast<int>(std::lround(3000 * std::sin(x / 500.0)))});
  return v;
}

struct Shape {
  const char* name;
  std::vector<TPoint> points;
};

std::vector<Shape>& Shapes() {
  static std::vector<Shape> shapes = {{"ring", Ring()},
                                      {"walk", Walk()},
                                      {"spiral_out", Spiral(true)},
                                      {"spiral_in", Spiral(false)},
                                      {"sine32767", Sine(kN - 1)},
                                      {"sine32768", Sine(kN)}};
  return shapes;
}

std::vector<int32_t> Ours(const std::vector<TPoint>& points, pelorin::SplitScan scan) {
  const int n = static_cast<int>(points.size());
  std::vector<int32_t> indexes(n);
  const auto r = pelorin::Simplify(
      points.data(), n, kTolerance, indexes, [](int) {}, scan);
  indexes.resize(static_cast<size_t>(r.count));
  return indexes;
}

BLine BoostLineOf(const std::vector<TPoint>& points) {
  BLine line;
  for (size_t i = 0; i < points.size(); ++i) {
    line.push_back(IndexedPoint{static_cast<double>(points[i].x), static_cast<double>(points[i].y),
                                static_cast<int>(i)});
  }
  return line;
}

std::vector<int32_t> BoostKept(const BLine& line) {
  BLine out;
  bg::simplify(line, out, kTolerance, LineDP());
  std::vector<int32_t> kept;
  for (const IndexedPoint& p : out) kept.push_back(p.index);
  return kept;
}

struct Geos : pelorin::bench::GeosContext {
  // The number of vertices GEOS keeps, or -1 on failure.
  int Kept(const GEOSGeometry* line) const {
    GEOSGeometry* out = GEOSSimplify_r(handle, line, kTolerance);
    if (out == nullptr) return -1;
    const int n = GEOSGeomGetNumPoints_r(handle, out);
    GEOSGeom_destroy_r(handle, out);
    return n;
  }
};

Geos& TheGeos() {
  static Geos geos;
  return geos;
}

void BM_Simplify(benchmark::State& state, const std::vector<TPoint>* points,
                 pelorin::SplitScan scan) {
  const int n = static_cast<int>(points->size());
  std::vector<int32_t> indexes(n);
  int kept = 0;
  for (auto _ : state) {
    const auto r = pelorin::Simplify(
        points->data(), n, kTolerance, indexes, [](int) {}, scan);
    kept = r.count;
    benchmark::DoNotOptimize(indexes.data());
  }
  state.counters["kept"] = kept;
}

void BM_BoostLine(benchmark::State& state, const std::vector<TPoint>* points) {
  const BLine line = BoostLineOf(*points);
  BLine out;
  for (auto _ : state) {
    out.clear();
    bg::simplify(line, out, kTolerance, LineDP());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["kept"] = static_cast<double>(out.size());
}

void BM_Geos(benchmark::State& state, const std::vector<TPoint>* points) {
  Geos& geos = TheGeos();
  GEOSGeometry* line = geos.LineOf(*points);
  int kept = 0;
  for (auto _ : state) kept = geos.Kept(line);
  GEOSGeom_destroy_r(geos.handle, line);
  state.counters["kept"] = kept;
}

// Milliseconds per Simplify of the points with the scan, over a batch of calls.
double MsPerSimplify(const std::vector<TPoint>& points, pelorin::SplitScan scan) {
  constexpr int kCalls = 20;
  const int n = static_cast<int>(points.size());
  std::vector<int32_t> indexes(n);
  const auto start = std::chrono::steady_clock::now();
  for (int c = 0; c < kCalls; ++c) {
    pelorin::Simplify(
        points.data(), n, kTolerance, indexes, [](int) {}, scan);
    benchmark::DoNotOptimize(indexes.data());
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
             .count() /
         kCalls;
}

// The sine wave one point past the unchecked scan's half-span against the
// one within it, and against the scalar scan that took it before the
// checked ranges: rounds alternate the three, so that load on the machine
// falls on all alike. The ratios are taken round by round.
void CompareSines() {
  const std::vector<TPoint>* within = nullptr;
  const std::vector<TPoint>* beyond = nullptr;
  for (const Shape& s : Shapes()) {
    if (std::string(s.name) == "sine32767") within = &s.points;
    if (std::string(s.name) == "sine32768") beyond = &s.points;
  }
  const pelorin::SplitScan fast = pelorin::DefaultSplitScan();
  constexpr int kRounds = 31;
  std::vector<double> a, b, c, ba, cb;
  for (int r = 0; r < kRounds; ++r) {
    a.push_back(MsPerSimplify(*within, fast));
    b.push_back(MsPerSimplify(*beyond, fast));
    c.push_back(MsPerSimplify(*beyond, pelorin::SplitScan::kScalar));
    ba.push_back(b.back() / a.back());
    cb.push_back(c.back() / b.back());
  }
  const auto show = [](const char* what, const std::vector<double>& v, const char* unit) {
    const pelorin::bench::Spread s = pelorin::bench::SpreadOf(v);
    std::printf("  %-44s %.3f%s (%.3f-%.3f)\n", what, s.median, unit, s.lo, s.hi);
  };
  std::printf("\nSine waves, %d alternating rounds (median, range):\n", kRounds);
  show("32767 points, fastest scan (ms)", a, "");
  show("32768 points, fastest scan (ms)", b, "");
  show("32768 points, scalar scan (ms)", c, "");
  show("32768 / 32767, fastest scan", ba, "x");
  show("32768: scalar / fastest", cb, "x");
}

struct Args {
  int argc;
  char** argv;
};

// Every split scan, the plain one first.
constexpr pelorin::SplitScan kScans[] = {pelorin::SplitScan::kExact, pelorin::SplitScan::kScalar,
                                         pelorin::SplitScan::kAvx2};

const char* ScanName(pelorin::SplitScan scan) {
  switch (scan) {
    case pelorin::SplitScan::kExact:
      return "exact";
    case pelorin::SplitScan::kScalar:
      return "scalar";
    case pelorin::SplitScan::kAvx2:
      return "avx2";
  }
  return "?";
}

void* RunAll(void* p) {
  Args* a = static_cast<Args*>(p);
  benchmark::Initialize(&a->argc, a->argv);

  // The like-for-like check comes first: the same vertex set, or no figures.
  bool same = true;
  std::printf("Kept vertices at tolerance %.0f, %d points (sine32767: one less):\n", kTolerance,
              kN);
  for (const Shape& s : Shapes()) {
    const std::vector<int32_t> ours = Ours(s.points, pelorin::DefaultSplitScan());
    const std::vector<int32_t> boost = BoostKept(BoostLineOf(s.points));
    GEOSGeometry* line = TheGeos().LineOf(s.points);
    const int geos = TheGeos().Kept(line);
    GEOSGeom_destroy_r(TheGeos().handle, line);
    std::printf(
        "  %-10s ours %6zu  Boost.Geometry (line distance) %6zu %s  GEOS (segment distance) %6d\n",
        s.name, ours.size(), boost.size(), ours == boost ? "same vertices" : "DIFFERENT VERTICES",
        geos);
    same = same && ours == boost;
    for (const pelorin::SplitScan scan : kScans) {
      if (!pelorin::SplitScanAvailable(scan)) continue;
      if (Ours(s.points, scan) != ours) {
        std::printf("  %-10s the %s scan keeps other vertices\n", s.name, ScanName(scan));
        same = false;
      }
    }
  }
  if (!same) {
    std::printf("The results differ: no comparison is made.\n");
    return nullptr;
  }
  std::printf("\n");

  std::vector<pelorin::SplitScan> scans;
  for (const pelorin::SplitScan scan : kScans) {
    if (pelorin::SplitScanAvailable(scan)) {
      scans.push_back(scan);
    } else {
      std::printf("The %s scan cannot run on this machine: not measured.\n", ScanName(scan));
    }
  }
  const pelorin::SplitScan chosen = pelorin::DefaultSplitScan();
  auto name = [](const char* what, const Shape& s) { return std::string(what) + "/" + s.name; };
  for (Shape& s : Shapes()) {
    benchmark::RegisterBenchmark(name("Simplify", s).c_str(), BM_Simplify, &s.points, chosen)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark(name("BoostLine", s).c_str(), BM_BoostLine, &s.points)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark(name("Geos", s).c_str(), BM_Geos, &s.points)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
    for (const pelorin::SplitScan scan : scans) {
      benchmark::RegisterBenchmark((std::string("Scan_") + ScanName(scan) + "/" + s.name).c_str(),
                                   BM_Simplify, &s.points, scan)
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(7)
          ->ReportAggregatesOnly(true);
    }
  }
  pelorin::bench::TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nTime / ours (medians, this run; ours uses the %s scan):\n", ScanName(chosen));
  for (const Shape& s : Shapes()) {
    reporter.PrintRatio(s.name, name("BoostLine", s), name("Simplify", s));
    reporter.PrintRatio(s.name, name("Geos", s), name("Simplify", s));
  }
  std::printf("\nThe plain per-point distance scan / each fast scan (medians, this run):\n");
  for (const Shape& s : Shapes()) {
    for (const pelorin::SplitScan scan : scans) {
      if (scan == pelorin::SplitScan::kExact) continue;
      reporter.PrintRatio(s.name, name("Scan_exact", s),
                          std::string("Scan_") + ScanName(scan) + "/" + s.name);
    }
  }
  CompareSines();
  benchmark::Shutdown();
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  Args args{argc, argv};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t{1} << 30);
  pthread_t thread;
  if (pthread_create(&thread, &attr, RunAll, &args) != 0) {
    std::fprintf(stderr, "cannot start the benchmark thread\n");
    return 1;
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return 0;
}
