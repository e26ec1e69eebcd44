#pragma once
// vertices.txt: one "%d, %d" line per result vertex, each ending in CR LF.

#include <string>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// The list line of one vertex: "x, y".
std::string FormatVertex(const TPoint& p);

// Writes the lines, each followed by CR LF (an empty file for none), replacing
// any earlier file. Throws PlatformError ("Cannot create file ...") with the
// path and the system's reason; a failed write never leaves a partial file
// that claims to be complete.
void WriteVertices(const std::string& path, const std::vector<std::string>& lines);

}  // namespace pelorin
