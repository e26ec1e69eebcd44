/*
 * Fills a RunMeasures with a crossing count, turns it into named fields with MeasureFieldsOf and
 * looks two of them up by name. One row holds an exact count, the other a count stopped at its
 * cap.
 */
#include "core/MeasureFields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace pelorin {
namespace {

// The result points into the caller's vector, so it is valid only while that vector lives. Null
// when no name matches; the test asserts on that before it dereferences.
const MeasureField* Named(const std::vector<MeasureField>& fields, std::string_view name) {
  for (const MeasureField& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

struct CountRow {
  SelfCrossings counted;
  double crossings;
  bool atLeast;
  // Empty means the touchings were not counted, which compares unequal to a counted 0.
  std::optional<double> touchings;
  const char* fault;
};

TEST(MeasureFieldsOf, ACappedCrossingCountIsABoundWithNoTouchings) {
  const CountRow rows[] = {
      {{9999, 3, false}, 9999, false, 3, "the highest exact count marked as a bound"},
      {{kMeasuredCrossingCap, 0, true},
       10000,
       true,
       std::nullopt,
       "a count stopped at its cap given as exact, or its uncounted touchings as 0"},
  };
  for (const CountRow& row : rows) {
    RunMeasures m;
    m.resultCrossings = row.counted;
    const std::vector<MeasureField> fields = MeasureFieldsOf(m);
    const MeasureField* crossings = Named(fields, "crossings");
    const MeasureField* touchings = Named(fields, "touchings");
    ASSERT_TRUE(crossings != nullptr && touchings != nullptr) << row.fault;
    EXPECT_EQ(crossings->value, std::optional<double>(row.crossings)) << row.fault;
    EXPECT_EQ(crossings->atLeast, row.atLeast) << row.fault;
    EXPECT_EQ(touchings->value, row.touchings) << row.fault;
    EXPECT_FALSE(touchings->atLeast) << row.fault;
    // No other figure is a bound.
    for (const MeasureField& f : fields) {
      if (f.name != "crossings") {
        EXPECT_FALSE(f.atLeast) << f.name << ": " << row.fault;
      }
    }
  }
}

}  // namespace
}  // namespace pelorin
