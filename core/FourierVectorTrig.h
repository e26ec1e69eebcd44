#pragma once
// The transform's inner sums with a vectorised sine/cosine, kept in a unit of
// its own because it is compiled for AVX2 and FMA; callers check the CPU first.

namespace pelorin::detail {

// Outputs handled by one call: two vectors of four doubles.
inline constexpr int kVectorTrigLanes = 8;

// For every lane l: re[l], im[l] := the sums over j = 0 .. n-1, in this order,
// of xr[j]*c - xi[j]*s and xi[j]*c + xr[j]*s, with a := j * w[l], s := sin(a),
// c := cos(a) from a 1-ulp routine. Requires AVX2 and FMA.
void VectorTrigSums(const double* xr, const double* xi, int n, const double* w, double* re,
                    double* im);

// True when the build has the routine and the CPU can run it.
bool VectorTrigAvailable();

}  // namespace pelorin::detail
