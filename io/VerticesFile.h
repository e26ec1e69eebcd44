#pragma once
// vertices.txt: one "%d, %d" line per result vertex, each ending in CR LF.

#include <string>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// The list line of one vertex: "x, y".
std::string FormatVertex(const TPoint& p);

// Writes the lines, each followed by CR LF (an empty file for none), replacing
// any earlier file. Throws PlatformError ("Cannot create file ..." when the
// file cannot be made, "Cannot write file ..." when writing it fails) with the
// path and the system's reason. The text goes to a temporary file beside the
// target that is renamed over it, so a failed write keeps the earlier file and
// leaves no partial one.
void WriteVertices(const std::string& path, const std::vector<std::string>& lines);

}  // namespace pelorin
