#pragma once
// How failures print the tests' values: points as "(x, y)", table rows as the
// fault they guard (instead of their bytes), and parameterised rows named
// after that fault.

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

#include "core/Point.h"

namespace pelorin {

// Found by argument lookup wherever a TPoint is printed.
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace test_support {

// A row of a table of cases: it names the fault it guards.
template <class Row>
concept FaultRow = requires(const Row& row) {
  std::string_view(row.fault);
};

// Prints a row as its fault. A test file brings it in with
// `using test_support::PrintTo;` in the namespace of its rows, where the
// failure printer looks for it.
template <FaultRow Row>
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.fault;
}

// The fault as a test name: letters and digits kept, every other run of
// characters one '_' ("a NUL at the end" -> "a_NUL_at_the_end").
inline std::string IdentifierOf(std::string_view text) {
  std::string id;
  bool gap = false;
  for (const char ch : text) {
    if (std::isalnum(static_cast<unsigned char>(ch)) != 0) {
      if (gap && !id.empty()) id += '_';
      id += ch;
      gap = false;
    } else {
      gap = true;
    }
  }
  return id;
}

// The name generator of a parameterised table:
// INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::ValuesIn(kRows), RowName());
// A fault with no letter or digit is named by the row's position.
struct RowName {
  template <class Info>
  requires FaultRow<decltype(Info::param)> std::string operator()(const Info& info) const {
    const std::string id = IdentifierOf(info.param.fault);
    return id.empty() ? "row_" + std::to_string(info.index) : id;
  }
};

}  // namespace test_support
}  // namespace pelorin
