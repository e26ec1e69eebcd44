#pragma once
// Number formatting for labels and log lines. The decimal point is always
// "." whatever the process locale (the window's toolkit sets the user's
// locale, under which printf would write a decimal comma).

#include <string>
#include <string_view>

#include "core/Point.h"

namespace pelorin {

// "%.<decimals>f": fixed notation, correctly rounded.
std::string FormatFixed(double value, int decimals);
// "%<width>.<decimals>f": as above, right-aligned with spaces to width.
std::string FormatFixed(double value, int width, int decimals);
// "%f" of the labels: two decimals.
inline std::string FormatF(double value) { return FormatFixed(value, 2); }
// "%d".
std::string FormatD(long long value);

// The per-point log line "<name>[%d]: %d, %d".
std::string IndexedPointLine(std::string_view name, int index, const TPoint& p);

}  // namespace pelorin
