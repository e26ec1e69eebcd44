// Spectral smoother against the transform with one sine/cosine evaluation per
// (input, output) pair through the library's calls (the procedure before the
// reuse of equal angles), in the same run, alternating, with the bits of
// every record compared; between them the same plan through the library's
// calls, which separates the reuse from the evaluation in line. Also: the
// share of evaluations the reuse saves, and the distance to the machine's
// limit (pairs per second against the vectorised sine/cosine's throughput on
// all cores, by calls and in line, measured here too).
//
// Arguments: [pairs at 32768 on all threads, default 7] [pairs at 32768 on
// one thread, default 0] [pairs per size for the cut-over between the plans
// (one forward transform, all threads, sizes 4096 .. 32768), default 0]
// [runs for where the paired sums' time goes, all threads and one, default 0].

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/core/spread.h"
#include "core/FourierSmoother.h"
#include "core/FourierVectorTrig.h"
#pragma GCC diagnostic ignored "-Wpsabi"  // four-double helpers of internal linkage
#include "core/FourierPairedSums.h"
#include "tests/reference/reference_smoothing.h"
#include "tests/support/ReferenceRing.h"

namespace {

using namespace pelorin;
using Clock = std::chrono::steady_clock;

constexpr double kThreshold = 200;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

using bench::Spread;
using bench::SpreadOf;

bool SameBits(const std::vector<TComplexRec>& a, const std::vector<TComplexRec>& b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(TComplexRec)) == 0;
}

// Counts the lanes the paired sums hand to the sine/cosine (four per call,
// as the vectorised routine evaluates them) without evaluating anything.
struct CountingTrig {
  static inline long long lanes = 0;
  static void SinCos(const double*, int count, double* s, double* c) {
    __atomic_fetch_add(&lanes, (count + 3) / 4 * 4, __ATOMIC_RELAXED);
    for (int i = 0; i < count; ++i) s[i] = c[i] = 0;
  }
  static void SinCos4(const detail::paired::V4&, detail::paired::V4& s, detail::paired::V4& c) {
    __atomic_fetch_add(&lanes, 4, __ATOMIC_RELAXED);
    s = detail::paired::V4{0, 0, 0, 0};
    c = s;
  }
};

// Lanes evaluated for one transform of n inputs, all nonzero, per n * n pairs.
double EvaluatedShare(int n) {
  std::vector<double> xr(n, 1.0), xi(n, 1.0), w(n + 8, 0.0), re(n), im(n);
  for (int k = 0; k < n; ++k) w[k] = (-6.283185307179586) * k / n;
  CountingTrig::lanes = 0;
  detail::paired::PairedSums<CountingTrig>(xr.data(), xi.data(), w.data(), n, re.data(), im.data(),
                                           true);
  return static_cast<double>(CountingTrig::lanes) / (static_cast<double>(n) * n);
}

// Sine/cosine pairs per second of the vectorised routine on all threads,
// through the library's calls or (inLine) computed in line. Each thread
// evaluates angles of the size the transform sees, in arrays of 4096, for a
// fixed time after a warm-up; the sum over threads.
double VectorTrigThroughput(bool inLine) {
  const auto evaluate = [inLine](const double* a, int count, double* s, double* c) {
    if (inLine) {
      detail::VectorSinCosInline(a, count, s, c);
    } else {
      detail::VectorSinCos(a, count, s, c);
    }
  };
  constexpr int kAngles = 4096;
  double total = 0;
#pragma omp parallel reduction(+ : total)
  {
    std::vector<double> a(kAngles), s(kAngles), c(kAngles);
    for (int i = 0; i < kAngles; ++i)
      a[i] = (i + 1) * -1.5339807878856412 * (omp_get_thread_num() + 1);
    for (int r = 0; r < 50; ++r) evaluate(a.data(), kAngles, s.data(), c.data());
    long long rounds = 0;
    const Clock::time_point t0 = Clock::now();
    double t = 0;
    while (t < 1.0) {
      for (int r = 0; r < 20; ++r) evaluate(a.data(), kAngles, s.data(), c.data());
      rounds += 20;
      t = Seconds(t0, Clock::now());
    }
    total += rounds * kAngles / t;
  }
  return total;
}

struct Run {
  std::vector<TPoint> out;
  SpectrumBuffers b;
  double seconds = 0;
};

// Best: the paired sums at 32768 points, evaluating in line; or, with
// TrigKernel::VectorCalls, through the library's calls (the reuse alone).
// With SumPlan::PerElement: one evaluation per pair, in line.
void Fast(const std::vector<TPoint>& pts, Run& r, TrigKernel kernel = TrigKernel::Best,
          SumPlan plan = SumPlan::Best) {
  const int n = static_cast<int>(pts.size());
  r.out.assign(n, TPoint{});
  const Clock::time_point t0 = Clock::now();
  SmoothSpectrum(pts.data(), n, kThreshold, r.out.data(), r.b, nullptr, kernel, plan);
  r.seconds = Seconds(t0, Clock::now());
}

void PerElement(const std::vector<TPoint>& pts, Run& r) {
  const int n = static_cast<int>(pts.size());
  r.out.assign(n, TPoint{});
  const TrigKernel path = VectorTrigInUse() ? TrigKernel::Vector : TrigKernel::Scalar;
  const Clock::time_point t0 = Clock::now();
  reference::SmoothSpectrumPerElement(pts.data(), n, kThreshold, r.out.data(), r.b, path);
  r.seconds = Seconds(t0, Clock::now());
}

bool SameRun(const Run& a, const Run& b) {
  return a.out == b.out && SameBits(a.b.xout, b.b.xout) && SameBits(a.b.xtmp, b.b.xtmp);
}

// limit, limitInLine: the sine/cosine's pairs per second on all threads by
// the library's calls and in line.
void Compare(int n, int pairs, int threads, double limit, double limitInLine) {
  const int saved = omp_get_max_threads();
  omp_set_num_threads(threads);
  const std::vector<TPoint> pts = test_support::ReferenceRing(2021, n);
  std::vector<double> fast, calls, plain, plainInLine;
  bool same = true;
  for (int i = 0; i < pairs; ++i) {
    Run a;
    Run b;
    Run c;
    Run d;
    PerElement(pts, a);
    Fast(pts, b);
    if (VectorTrigInUse()) {
      Fast(pts, c, TrigKernel::VectorCalls);
      Fast(pts, d, TrigKernel::Vector, SumPlan::PerElement);
    }
    plain.push_back(a.seconds);
    fast.push_back(b.seconds);
    calls.push_back(c.seconds);
    plainInLine.push_back(d.seconds);
    same = same && SameRun(a, b) && (!VectorTrigInUse() || (SameRun(a, c) && SameRun(a, d)));
  }
  omp_set_num_threads(saved);
  const Spread f = SpreadOf(fast);
  const Spread p = SpreadOf(plain);
  const Spread c = SpreadOf(calls);
  const Spread d = SpreadOf(plainInLine);
  const char* plan = n >= kPairedFrom ? "paired sums" : "per element";
  std::printf(
      "SmoothSpectrum N %d, %d thread(s), %d pairs: best plan (%s) %.3f s (%.3f-%.3f), one "
      "evaluation per"
      " pair %.3f s (%.3f-%.3f): %.2fx (%.2f-%.2f); records and points %s\n",
      n, threads, pairs, plan, f.median, f.lo, f.hi, p.median, p.lo, p.hi, p.median / f.median,
      p.lo / f.hi, p.hi / f.lo, same ? "identical in every bit" : "DIFFER");
  if (VectorTrigInUse()) {
    std::printf(
        "  of which the reuse of equal angles alone (the same plan through the library's calls) "
        "%.3f s"
        " (%.3f-%.3f): %.2fx the per-pair procedure; the evaluation in line %.2fx on top of it\n",
        c.median, c.lo, c.hi, p.median / c.median, c.median / f.median);
    std::printf(
        "  one evaluation per pair in line %.3f s (%.3f-%.3f): the reuse %.2fx on top of it\n",
        d.median, d.lo, d.hi, d.median / f.median);
  }
  const double pairsPerRun = 2.0 * n * n;
  if (limit > 0 && threads == saved) {
    std::printf(
        "  pairs per second: best plan %.3g, per pair %.3g; the sine/cosine alone on all cores "
        "%.3g by"
        " calls, %.3g in line: best plan at %.0f %% / %.0f %% of them, per pair at %.0f %% of the "
        "calls\n",
        pairsPerRun / f.median, pairsPerRun / p.median, limit, limitInLine,
        100 * pairsPerRun / f.median / limit, 100 * pairsPerRun / f.median / limitInLine,
        100 * pairsPerRun / p.median / limit);
  }
}

// The default-shaped ring of n points as the transform's input records.
std::vector<TComplexRec> RingRecords(int n) {
  const std::vector<TPoint> pts = test_support::ReferenceRing(2021, n);
  std::vector<TComplexRec> x(n);
  for (int i = 0; i < n; ++i) x[i] = MakeComplex(pts[i].x, pts[i].y);
  return x;
}

// Seconds one forward transform of x into y takes.
double TimedForward(const std::vector<TComplexRec>& x, std::vector<TComplexRec>& y,
                    TrigKernel kernel, SumPlan plan) {
  const Clock::time_point t0 = Clock::now();
  DFT(x, y, 1, -1, kernel, plan);
  return Seconds(t0, Clock::now());
}

// One forward transform with each sine/cosine path, one evaluation per pair,
// alternating; the vectorised path's records may differ from the platform's
// in the last bits (another 1-ulp routine), so only the rounded spectrum
// magnitudes are compared.
void CompareTrig(int n, int pairs) {
  const std::vector<TComplexRec> x = RingRecords(n);
  std::vector<double> scalar, vector;
  std::vector<TComplexRec> ys, yv;
  for (int i = 0; i < pairs; ++i) {
    scalar.push_back(TimedForward(x, ys, TrigKernel::Scalar, SumPlan::PerElement));
    vector.push_back(TimedForward(x, yv, TrigKernel::Vector, SumPlan::PerElement));
  }
  double worst = 0;
  for (int k = 0; k < n; ++k)
    worst = std::max(worst, std::abs(ys[k].mag - yv[k].mag) / (ys[k].mag + 1));
  const Spread s = SpreadOf(scalar);
  const Spread v = SpreadOf(vector);
  std::printf(
      "DFT N %d per element, %d pairs: platform sin/cos %.4f s (%.4f-%.4f), vectorised %.4f s "
      "(%.4f-%.4f):"
      " %.2fx; largest relative difference of a magnitude %.1e\n",
      n, pairs, s.median, s.lo, s.hi, v.median, v.lo, v.hi, s.median / v.median, worst);
}

// One forward transform of each size on all threads with each plan,
// alternating: where the paired sums start to pay (kPairedFrom).
void CutOver(int pairs) {
  for (int n : {4096, 8192, 12288, 16384, 24576, 32768}) {
    const std::vector<TComplexRec> x = RingRecords(n);
    std::vector<double> paired, plain;
    std::vector<TComplexRec> yp, ye;
    bool same = true;
    for (int i = 0; i < pairs; ++i) {
      plain.push_back(TimedForward(x, ye, TrigKernel::Best, SumPlan::PerElement));
      paired.push_back(TimedForward(x, yp, TrigKernel::Best, SumPlan::Paired));
      same = same && SameBits(yp, ye);
    }
    const Spread a = SpreadOf(paired);
    const Spread b = SpreadOf(plain);
    std::printf(
        "DFT N %d, %d pairs: paired sums %.4f s (%.4f-%.4f), per element %.4f s (%.4f-%.4f): "
        "%.2fx; records %s\n",
        n, pairs, a.median, a.lo, a.hi, b.median, b.lo, b.hi, b.median / a.median,
        same ? "identical in every bit" : "DIFFER");
  }
}

// One forward transform's paired sums at 32768 (the vectorised sine/cosine in
// line) against the time the evaluated lanes alone take at the in-line
// routine's own throughput on as many threads: the rest is what the reuse
// costs.
void WhereTimeGoes(int pairs, int threads, double share, double throughput) {
  const int saved = omp_get_max_threads();
  omp_set_num_threads(threads);
  const int n = 32768;
  const std::vector<TComplexRec> x = RingRecords(n);
  std::vector<double> xr(n), xi(n), w(n + 8, 0.0), re(n), im(n);
  for (int j = 0; j < n; ++j) {
    xr[j] = x[j].re;
    xi[j] = x[j].im;
  }
  for (int k = 0; k < n; ++k) w[k] = (-6.283185307179586) * k / n;
  std::vector<double> full;
  for (int i = 0; i < pairs; ++i) {
    const Clock::time_point t0 = Clock::now();
    detail::VectorPairedSums(xr.data(), xi.data(), w.data(), n, re.data(), im.data(), true, true);
    full.push_back(Seconds(t0, Clock::now()));
  }
  omp_set_num_threads(saved);
  const Spread f = SpreadOf(full);
  const double alone = share * n * static_cast<double>(n) / throughput;
  std::printf(
      "paired sums N %d, %d thread(s), %d runs: %.3f s (%.3f-%.3f); the evaluated angles alone at "
      "%.3g"
      " pairs/s: %.3f s (%.0f %% of the median)\n",
      n, threads, pairs, f.median, f.lo, f.hi, throughput, alone, 100 * alone / f.median);
}

// Sine/cosine pairs per second of the vectorised routine on one thread.
double VectorTrigOneThread(bool inLine) {
  const int saved = omp_get_max_threads();
  omp_set_num_threads(1);
  const double one = VectorTrigThroughput(inLine);
  omp_set_num_threads(saved);
  return one;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairsAll = argc > 1 ? std::atoi(argv[1]) : 7;
  const int pairsOne = argc > 2 ? std::atoi(argv[2]) : 0;
  const int pairsCut = argc > 3 ? std::atoi(argv[3]) : 0;
  std::printf("threads: %d; vectorised sine/cosine: %s\n", omp_get_max_threads(),
              VectorTrigInUse() ? "yes" : "no");
  double share32768 = 0;
  for (int n : {4096, 32768}) {
    const double share = EvaluatedShare(n);
    if (n == 32768) share32768 = share;
    std::printf("N %d: the paired sums evaluate %.1f %% of the n*n angles (%.1f %% saved)\n", n,
                100 * share, 100 * (1 - share));
  }
  const double limit = VectorTrigInUse() ? VectorTrigThroughput(false) : 0;
  const double limitInLine = VectorTrigInUse() ? VectorTrigThroughput(true) : 0;
  if (VectorTrigInUse()) {
    std::printf(
        "vectorised sine/cosine on all threads: %.3g pairs/s by the library's calls, %.3g in line "
        "(%.2fx)\n",
        limit, limitInLine, limitInLine / limit);
    CompareTrig(4096, 9);
  }
  if (pairsAll > 0) Compare(32768, pairsAll, omp_get_max_threads(), limit, limitInLine);
  if (pairsOne > 0) Compare(32768, pairsOne, 1, limit, limitInLine);
  if (pairsCut > 0) CutOver(pairsCut);
  const int pairsWhere = argc > 4 ? std::atoi(argv[4]) : 0;
  if (pairsWhere > 0 && VectorTrigInUse()) {
    WhereTimeGoes(pairsWhere, omp_get_max_threads(), share32768, limitInLine);
    WhereTimeGoes(pairsWhere, 1, share32768, VectorTrigOneThread(true));
  }
  return 0;
}
