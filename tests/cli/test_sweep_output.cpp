/*
 * Checks how a sweep's CSV writes its crossing counts: a step filled in by hand goes through
 * SweepCsv, is parsed back, and its count columns are compared with the expected text.
 */
#include "cli/SweepOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Csv.h"

namespace pelorin {
namespace {

struct CountRow {
  SelfCrossings counted;
  // Expected as text, because a number could not tell a blank field from 0 or carry the "at least"
  // sign before 10000.
  const char* crossings;
  const char* touchings;
  const char* fault;
};

// The sweep writes a capped count as runs.csv does, so their columns join.
TEST(SweepCsv, ACappedCrossingCountSaysAtLeast) {
  const CountRow rows[] = {
      {{9999, 3, false}, "9999", "3", "the highest exact count written as a bound"},
      {{kMeasuredCrossingCap, 0, true},
       "\u226510000",
       "",
       "a count stopped at its cap written as exact, or its uncounted touchings as 0"},
  };
  for (const CountRow& row : rows) {
    SweepStep step;
    step.parameter = 2;
    step.kept = 10;
    step.measures.resultCrossings = row.counted;
    const auto records = test_support::ParseCsv(SweepCsv({&step, 1}));
    // One step gives two records, the header and its row.
    ASSERT_TRUE(records.has_value() && records->size() == 2) << row.fault;
    const std::vector<std::string>& header = (*records)[0];
    const std::vector<std::string>& fields = (*records)[1];
    ASSERT_EQ(fields.size(), header.size()) << row.fault;
    int seen = 0;
    for (size_t k = 0; k < header.size(); ++k) {
      if (header[k] == "crossings") {
        EXPECT_EQ(fields[k], row.crossings) << row.fault;
        ++seen;
      }
      if (header[k] == "touchings") {
        EXPECT_EQ(fields[k], row.touchings) << row.fault;
        ++seen;
      }
    }
    // Columns are found by name, so without this count a renamed or absent column would skip its
    // check and pass.
    EXPECT_EQ(seen, 2) << "both columns written";
  }
}

}  // namespace
}  // namespace pelorin
