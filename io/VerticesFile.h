#pragma once
// vertices.txt: one "%d, %d" line per result vertex, each ending in CR LF.

#include <string>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// The list line of one vertex: "x, y".
std::string FormatVertex(const TPoint& p);

// Writes the lines, each followed by CR LF (an empty file for none), replacing
// any earlier file as ReplaceFile does (io/FileReplace.h): a failed write
// keeps the earlier file and leaves no partial one, a link or special file at
// the name is replaced, a file the process may not write stays. Throws
// PlatformError ("Cannot create file ..." when the file cannot be made,
// "Cannot write file ..." when writing it fails) with the path and the
// system's reason.
void WriteVertices(const std::string& path, const std::vector<std::string>& lines);

}  // namespace pelorin
