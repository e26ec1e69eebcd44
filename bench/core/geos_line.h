#pragma once
// A GEOS context of its own (the reentrant C API) and a line string of a
// polyline's points, for the benchmarks that compare with GEOS.

#include <geos_c.h>

#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin::bench {

struct GeosContext {
  GEOSContextHandle_t handle = GEOS_init_r();
  GeosContext() = default;
  GeosContext(const GeosContext&) = delete;
  GeosContext& operator=(const GeosContext&) = delete;
  ~GeosContext() { GEOS_finish_r(handle); }

  // The caller owns the line (GEOSGeom_destroy_r).
  GEOSGeometry* LineOf(std::span<const TPoint> points) const {
    std::vector<double> xy;
    xy.reserve(points.size() * 2);
    for (const TPoint& p : points) {
      xy.push_back(p.x);
      xy.push_back(p.y);
    }
    GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(
        handle, xy.data(), static_cast<unsigned>(points.size()), 0, 0);
    return GEOSGeom_createLineString_r(handle, seq);
  }
};

}  // namespace pelorin::bench
