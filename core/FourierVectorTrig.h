#pragma once
// The transform's sums with a vectorised sine/cosine, kept in a unit of its
// own because it is compiled for AVX2 and FMA; callers check the CPU first
// (VectorTrigAvailable) before calling anything else here.
// Measured by bench/core/bench_fourier_smoother (15-core AMD EPYC under KVM,
// shared with other work, one forward transform of 4096 points, one
// evaluation per pair, all threads, median of 9): 2026-12-23, the platform's
// sin/cos 63 ms, the library's calls 22 ms (2.9x); 2026-12-24, in line
// (core/FourierSinCosInline.h), 27.3 ms against 6.4 ms (4.25x).

namespace pelorin::detail {

// Outputs handled by one VectorTrigSums call: two vectors of four doubles.
inline constexpr int kVectorTrigLanes = 8;

// For every lane l: re[l], im[l] := the sums over j = 0 .. n-1, in this order,
// of xr[j]*c - xi[j]*s and xi[j]*c + xr[j]*s, with a := j * w[l], s := sin(a),
// c := cos(a) from a 1-ulp routine: one evaluation per pair.
void VectorTrigSums(const double* xr, const double* xi, int n, const double* w, double* re,
                    double* im);

// s[i], c[i] := the 1-ulp sine and cosine of a[i], each a function of a[i] alone
// (the same bits whichever lane or call evaluates it).
void VectorSinCos(const double* a, int count, double* s, double* c);

// Whether the installed library gives the bits of the in-line routine
// (core/FourierSinCosInline.h), checked once per process on probe angles;
// the sums below use the routine only then, the library's calls otherwise.
bool SinCosInlineAgrees();

// s[i], c[i] as VectorSinCos gives them, by the in-line routine for each
// vector of four it applies to (the library for the others and for a last
// partial vector); returns the number of vectors it took. Regardless of
// SinCosInlineAgrees: for the tests and the benchmark.
int VectorSinCosInline(const double* a, int count, double* s, double* c);

// re[k], im[k] for every output k < n, the same bits as VectorTrigSums with
// w[k] in a lane of its own, with each distinct rounded angle evaluated once
// where the work can see it (core/FourierPairedSums.h), with inLine each
// evaluation in line where it can be (SinCosInlineAgrees), else through the
// library's calls. Outputs in parallel when parallel is set; the bits do not
// depend on the thread count or on inLine.
void VectorPairedSums(const double* xr, const double* xi, const double* w, int n, double* re,
                      double* im, bool parallel, bool inLine);

// The same sums over the inputs rows[0 .. count-1] only (increasing), one
// evaluation per pair (in line as above): for inputs whose other terms are
// zero.
void VectorSparseSums(const double* xr, const double* xi, const int* rows, int count,
                      const double* w, int n, double* re, double* im, bool parallel, bool inLine);

// True when the build has the routine and the CPU can run it.
bool VectorTrigAvailable();

}  // namespace pelorin::detail
