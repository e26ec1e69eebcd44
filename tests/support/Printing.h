#pragma once
// How failures print the tests' values: points as "(x, y)", table rows as the
// fault they guard (instead of their bytes).

#include <ostream>

#include "core/Point.h"

namespace pelorin {

// Found by argument lookup wherever a TPoint is printed.
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace test_support {

// For rows with a fault field; a test file brings it in with
// `using test_support::PrintTo;` in the namespace of its rows.
template <class Row>
  requires requires(const Row& row) { row.fault; }
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.fault;
}

}  // namespace test_support
}  // namespace pelorin
