#pragma once
// A run's result written as the window's Ctrl+S saves it: vertices text,
// CSV, SVG or PNG, by the file name's extension.

#include <span>
#include <string>

#include "core/Algorithms.h"
#include "core/Point.h"

namespace pelorin {

// Whether the name's extension is one of the saved result's formats.
bool IsResultFileName(const std::string& path);

// Writes result to path in the format its extension names (the window's
// writer, so .txt has the bytes of vertices.txt). The PNG is the surface
// after drawnBy's command draws the result with the window's default boxes
// (markers, no random colours, the closing line when closed). Throws
// PlatformError with the path and the reason; std::invalid_argument for an
// extension that names no format.
void WriteResultFile(const std::string& path, std::span<const TPoint> result,
                     const Algorithm& drawnBy, bool closed);

}  // namespace pelorin
