// The simplifiers and smoothers beyond the four at 32768 points on the ring,
// a random walk and a spiral: each against its plain reference
// (tests/reference/reference_catalogue.h) in one alternating run, after a
// check that both give the same items; then the topology-preserving
// Douglas-Peucker against GEOS's (GEOSTopologyPreserveSimplify) on the same
// inputs and tolerances, with kept and crossing counts of both.
//
// Usage: bench_catalogue [--threads N] [--rounds N] [--busy N] [--only a,b].
// None of these algorithms uses threads; --threads sets the parallel
// helper's count all the same, so a run says what it was measured with.
// --busy keeps N other cores busy (bench/core/busy_processes.h) throughout;
// --only times the named entries (short names) and skips GEOS.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/core/geos_line.h"
#include "bench/core/busy_processes.h"
#include "bench/core/spread.h"
#include "core/Algorithms.h"
#include "core/CurveMeasures.h"
#include "core/DrawnCurve.h"
#include "core/Opheim.h"
#include "core/Lang.h"
#include "core/Parallel.h"
#include "core/PerpendicularDistance.h"
#include "core/Random.h"
#include "core/Rounding.h"
#include "core/TopologyPreservingDouglasPeucker.h"
#include "tests/reference/reference_catalogue.h"
#include "tests/support/ReferenceRing.h"
#include "tests/support/Shapes.h"

namespace {

using pelorin::TPoint;
using Items = std::vector<TPoint>;
using Clock = std::chrono::steady_clock;
constexpr int kN = pelorin::kCapacity;

struct Shape {
  const char* name;
  Items items;
};

using Fn = std::function<Items(const Items&)>;

struct Row {
  const char* entry;  // the catalogue's short name; run at its preset
  Fn plain;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double TimeOnce(const Fn& fn, const Items& in, Items* out) {
  const auto start = Clock::now();
  *out = fn(in);
  return Ms(Clock::now() - start);
}

int64_t Crossings(const Items& v) {
  const pelorin::SelfCrossings c = pelorin::SelfCrossingsOf(
      pelorin::BuildDrawnCurve(v, pelorin::DrawRule{true, false, v.empty() ? TPoint{} : v[0]}));
  return c.crossings;
}

std::vector<Row> Rows() {
  namespace ref = pelorin::reference;
  auto preset = [](const char* entry) { return pelorin::FindAlgorithm(entry)->parameter.preset; };
  const double tol = preset("radial");
  return {
      {"vw", [&](const Items& v) { return ref::Visvalingam(v, false, 2.0L * preset("vw"), 0); }},
      {"vwn",
       [&](const Items& v) {
         return ref::Visvalingam(v, false, 1e30L, static_cast<long long>(preset("vwn")));
       }},
      {"rw", [&](const Items& v) { return ref::ReumannWitkam(v, preset("rw"), false); }},
      {"opheim",
       [=](const Items& v) {
         return ref::Opheim(v, tol, pelorin::kOpheimReachRatio * tol, false);
       }},
      {"lang", [=](const Items& v) { return ref::Lang(v, tol, pelorin::kLangLookAhead, false); }},
      {"radial", [=](const Items& v) { return ref::RadialDistance(v, tol, false); }},
      {"perp",
       [=](const Items& v) {
         return ref::PerpendicularDistance(v, tol, false, pelorin::kPerpendicularPasses);
       }},
      {"nth",
       [&](const Items& v) {
         return ref::NthPoint(v, static_cast<int32_t>(preset("nth")), false);
       }},
      {"dpn",
       [&](const Items& v) {
         return ref::DouglasPeuckerToCount(v, static_cast<long long>(preset("dpn")), false);
       }},
      {"dptp",
       [=](const Items& v) { return ref::TopologyPreservingDouglasPeucker(v, tol, false); }},
      {"chaikin",
       [&](const Items& v) { return ref::Chaikin(v, static_cast<int>(preset("chaikin")), false); }},
      {"gauss", [&](const Items& v) { return ref::GaussianSmooth(v, preset("gauss"), false); }},
      {"avg",
       [&](const Items& v) {
         return ref::MovingAverage(v, static_cast<int>(preset("avg")), false);
       }},
      {"median",
       [&](const Items& v) {
         return ref::RunningMedian(v, static_cast<int>(preset("median")), false);
       }},
  };
}

struct Geos : pelorin::bench::GeosContext {
  // The simplified line's vertices (they are input vertices, so whole).
  Items Simplify(const GEOSGeometry* line, double tolerance) const {
    GEOSGeometry* out = GEOSTopologyPreserveSimplify_r(handle, line, tolerance);
    Items v;
    if (out == nullptr) return v;
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(handle, out);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(handle, seq, &n);
    for (unsigned i = 0; i < n; ++i) {
      double x = 0, y = 0;
      GEOSCoordSeq_getXY_r(handle, seq, i, &x, &y);
      v.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
    }
    GEOSGeom_destroy_r(handle, out);
    return v;
  }
};

}  // namespace

int main(int argc, char** argv) {
  int threads = 0, rounds = 5, busyCount = 0;
  std::string only;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0) threads = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--busy") == 0) busyCount = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--only") == 0) only = std::string(",") + argv[i + 1] + ",";
  }
  auto wanted = [&only](const char* entry) {
    return only.empty() || only.find(std::string(",") + entry + ",") != std::string::npos;
  };
  pelorin::ParallelThreadsScope scope(threads);
  pelorin::bench::BusyProcesses busy(busyCount);
  std::printf(
      "%d points, %d threads for the parallel helper, %d busy processes, %d alternating rounds\n",
      kN, pelorin::ParallelThreads(), busyCount, rounds);
  const std::vector<Shape> shapes = {{"ring", pelorin::test_support::ReferenceRing(2021, kN)},
                                     {"walk", pelorin::test_support::RandomWalk(kN, 2021)},
                                     {"spiral", pelorin::test_support::Spiral(kN)}};

  std::printf("\n%-8s %-7s %9s %9s %9s %11s %8s  %s\n", "entry", "shape", "ours ms", "lo", "hi",
              "plain ms", "ratio", "kept");
  bool same = true;
  for (const Row& row : Rows()) {
    if (!wanted(row.entry)) continue;
    const pelorin::Algorithm& a = *pelorin::FindAlgorithm(row.entry);
    const Fn ours = [&a](const Items& v) { return a.run(v, a.parameter.preset, false); };
    for (const Shape& whole : shapes) {
      // Two cuts quadruple the count: Chaikin gets the first quarter, so
      // its result fills the workspace instead of being refused.
      Shape s = whole;
      if (std::strcmp(row.entry, "chaikin") == 0) s.items.resize(kN / 4);
      Items fast, plain;
      std::vector<double> tf, tp;
      // The plain versions of Visvalingam-Whyatt and the topology check take
      // seconds here; one round of them says enough.
      for (int r = 0; r < rounds; ++r) {
        tf.push_back(TimeOnce(ours, s.items, &fast));
        if (r == 0 || tp.back() < 500) tp.push_back(TimeOnce(row.plain, s.items, &plain));
        if (fast != plain) same = false;
      }
      const pelorin::bench::Spread f = pelorin::bench::SpreadOf(tf);
      const pelorin::bench::Spread p = pelorin::bench::SpreadOf(tp);
      std::printf("%-8s %-7s %9.3f %9.3f %9.3f %11.3f %8.1f  %zu%s\n", row.entry, s.name, f.median,
                  f.lo, f.hi, p.median, p.median / f.median, fast.size(),
                  fast == plain ? "" : "  DIFFERENT FROM THE PLAIN VERSION");
    }
  }
  if (!same) std::printf("Some results differ from their plain versions.\n");
  if (!only.empty()) return same ? 0 : 1;

  // GEOS keeps a vertex by its distance from the chord's segment, ours by its
  // distance from the chord's line: on a curve that doubles back the two keep
  // other vertices, so the counts differ; the crossing counts say whether
  // either adds crossings.
  Geos geos;
  std::printf("\nTopology-preserving Douglas-Peucker against GEOS, %d alternating rounds\n",
              rounds * 2 + 1);
  std::printf("%-7s %5s %9s %9s %6s %9s %9s %6s %9s %7s\n", "shape", "tol", "ours ms", "kept",
              "cross", "GEOS ms", "kept", "cross", "input x", "ratio");
  for (const Shape& s : shapes) {
    for (const double tolerance : {2.0, 8.0}) {
      GEOSGeometry* line = geos.LineOf(s.items);
      Items ours, theirs;
      std::vector<double> to, tg;
      for (int r = 0; r < rounds * 2 + 1; ++r) {
        to.push_back(TimeOnce(
            [tolerance](const Items& v) {
              return pelorin::TopologyPreservingDouglasPeucker(v, tolerance, false);
            },
            s.items, &ours));
        const auto start = Clock::now();
        theirs = geos.Simplify(line, tolerance);
        tg.push_back(Ms(Clock::now() - start));
      }
      GEOSGeom_destroy_r(geos.handle, line);
      const double o = pelorin::bench::SpreadOf(to).median;
      const double g = pelorin::bench::SpreadOf(tg).median;
      std::printf("%-7s %5.0f %9.3f %9zu %6lld %9.3f %9zu %6lld %9lld %7.1f\n", s.name, tolerance,
                  o, ours.size(), static_cast<long long>(Crossings(ours)), g, theirs.size(),
                  static_cast<long long>(Crossings(theirs)),
                  static_cast<long long>(Crossings(s.items)), g / o);
    }
  }
  return same ? 0 : 1;
}
