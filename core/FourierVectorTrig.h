#pragma once
// The transform's sums with the vector library's 1-ulp sine/cosine, called
// through its public API (sleef.h). Units of their own because they are
// compiled for AVX2 and FMA or AVX-512: callers check VectorTrigAvailable or
// WideTrigAvailable before calling in.

namespace pelorin::detail {

// Outputs handled by one call: two vectors of four doubles.
inline constexpr int kVectorTrigLanes = 8;

// For every lane l: re[l], im[l] := the sums over j = 0 .. n-1, in this order,
// of xr[j]*c - xi[j]*s and xi[j]*c + xr[j]*s, with a := j * w[l], s := sin(a),
// c := cos(a) from the 1-ulp routine: one evaluation per pair.
void VectorTrigSums(const double* xr, const double* xi, int n, const double* w, double* re,
                    double* im);

// The same sums over the inputs rows[0 .. count-1] only, in that order: for
// inputs whose other terms are zero.
void VectorTrigSumsOver(const double* xr, const double* xi, const int* rows, int count,
                        const double* w, double* re, double* im);

// VectorTrigSumsOver with the library's eight-wide routine (AVX-512): the
// same bits, as the identity tables check; its gain: docs/performance.md.
// In a unit of its own, compiled for AVX-512.
void WideTrigSumsOver(const double* xr, const double* xi, const int* rows, int count,
                      const double* w, double* re, double* im);

// True when the build has the routine and the CPU can run it: four-wide
// (AVX2 and FMA), eight-wide (AVX-512 as well).
bool VectorTrigAvailable();
bool WideTrigAvailable();

}  // namespace pelorin::detail
