// Simplify at full capacity next to Boost.Geometry's simplify on the same
// points and tolerance, with the ratio of the medians printed at the end.
//
// The whole run happens on a thread with a large stack: Boost's split is
// recursive and a deep spiral would overflow an ordinary one.

#include <pthread.h>

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/core/timing_reporter.h"
#include "core/DouglasPeucker.h"
#include "core/Random.h"
#include "tests/support/ReferenceRing.h"

namespace {

using pelorin::TPoint;
namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPoint>;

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

struct Shape {
  const char* name;
  std::vector<TPoint> points;
};

std::vector<Shape>& Shapes() {
  static std::vector<Shape> shapes = {
      {"ring", Ring()}, {"walk", Walk()}, {"spiral_out", Spiral(true)}, {"spiral_in", Spiral(false)}};
  return shapes;
}

void BM_Simplify(benchmark::State& state, const std::vector<TPoint>* points) {
  std::vector<int32_t> indexes(kN);
  int kept = 0;
  for (auto _ : state) {
    const auto r = pelorin::Simplify(points->data(), kN, kTolerance, indexes, [](int) {});
    kept = r.count;
    benchmark::DoNotOptimize(indexes.data());
  }
  state.counters["kept"] = kept;
}

void BM_Boost(benchmark::State& state, const std::vector<TPoint>* points) {
  BLine line;
  for (const TPoint& p : *points) line.emplace_back(p.x, p.y);
  BLine out;
  for (auto _ : state) {
    out.clear();
    bg::simplify(line, out, kTolerance);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["kept"] = static_cast<double>(out.size());
}

struct Args {
  int argc;
  char** argv;
};

void* RunAll(void* p) {
  Args* a = static_cast<Args*>(p);
  benchmark::Initialize(&a->argc, a->argv);
  for (Shape& s : Shapes()) {
    benchmark::RegisterBenchmark((std::string("Simplify/") + s.name).c_str(), BM_Simplify, &s.points)
        ->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark((std::string("BoostSimplify/") + s.name).c_str(), BM_Boost, &s.points)
        ->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
  }
  pelorin::bench::TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nBoost.Geometry simplify time / ours (medians, tolerance %.0f, %d points):\n",
              kTolerance, kN);
  for (const Shape& s : Shapes()) {
    reporter.PrintRatio(s.name, std::string("BoostSimplify/") + s.name,
                        std::string("Simplify/") + s.name);
  }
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
