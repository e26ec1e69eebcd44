/*
 * Checks the parameter values a sweep visits and the rows it returns. SweepValues turns a start,
 * an end and a step count into a list, and Sweep runs an algorithm on a ring once per value. Its
 * rows are compared with single RunAndMeasure calls on one and on four threads, and a cancel flag
 * and a progress counter are followed through a stopped and a complete sweep.
 */
#include "core/Sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

#include "core/MeasuredRun.h"
#include "core/Parallel.h"
#include "tests/support/ReferenceRing.h"
#include "tests/support/SameMeasures.h"

namespace pelorin {
namespace {

// In the log row 16 is reached from 1 in four intervals, so the ratio is the fourth root of 16,
// which is 2. In the whole-number row the even steps 2, 2.33, 2.67 and 3 round to 2, 2, 3 and 3,
// so repeats are kept.
TEST(SweepValues, EndsIncludedEvenOrInEqualRatios) {
  const AlgorithmParameter real{.name = "tolerance", .unit = "px", .min = 0, .max = 100};
  const AlgorithmParameter whole{
      .name = "window", .unit = "points", .min = 2, .max = 128, .integer = true};
  struct Row {
    const AlgorithmParameter* parameter;
    double from, to;
    int steps;
    bool log;
    std::vector<double> expected;
    const char* fault;
  };
  const Row rows[] = {
      {&real, 1, 5, 5, false, {1, 2, 3, 4, 5}, "even steps miss an end or a step"},
      {&real, 1, 16, 5, true, {1, 2, 4, 8, 16}, "a log sweep is not in equal ratios"},
      {&real, 3, 9, 1, false, {3}, "one step is not the start"},
      {&whole, 2, 3, 4, false, {2, 2, 3, 3}, "a whole-number parameter gets fractions"},
  };
  for (const Row& row : rows) {
    const std::vector<double> values =
        SweepValues(*row.parameter, row.from, row.to, row.steps, row.log);
    ASSERT_EQ(values.size(), row.expected.size()) << row.fault;
    for (size_t i = 0; i < values.size(); ++i)
      EXPECT_DOUBLE_EQ(values[i], row.expected[i]) << row.fault << ", step " << i;
  }
  // No ratio leads from 0 to 4, so a log sweep cannot start at zero.
  EXPECT_THROW(SweepValues(real, 0, 4, 3, true), std::invalid_argument);
  EXPECT_THROW(SweepValues(real, 1, 4, 0, false), std::invalid_argument);
}

// Every row of a sweep is the single run at its value, on 1 and 4 threads.
TEST(Sweep, EachStepEqualsASingleRunAtItsValue) {
  const std::vector<TPoint> ring = test_support::ReferenceRing(2021, 400, 180, 45);
  for (const Algorithm& algorithm : Algorithms()) {
    const AlgorithmParameter& p = algorithm.parameter;
    const double to = p.integer ? std::min(p.max, 12.0) : 40.0;
    // The start is at least 2, which keeps a log sweep away from zero. Whole-number parameters and
    // those with a negative minimum are stepped evenly.
    const std::vector<double> values =
        SweepValues(p, std::max(p.min, 2.0), to, 6, !p.integer && p.min >= 0);
    for (int threads : {1, 4}) {
      ParallelThreadsScope scope(threads);
      const std::vector<SweepStep> steps = Sweep(algorithm, ring, true, values);
      ASSERT_EQ(steps.size(), values.size()) << algorithm.name;
      for (size_t i = 0; i < steps.size(); ++i) {
        // The single run takes place inside the same thread scope, so both sides are computed with
        // the same thread setting.
        const MeasuredRun single = RunAndMeasure(algorithm, ring, values[i], true);
        EXPECT_EQ(steps[i].parameter, values[i]);
        EXPECT_EQ(steps[i].kept, static_cast<int32_t>(single.result.size()))
            << algorithm.name << " at " << values[i];
        EXPECT_TRUE(test_support::SameMeasures(steps[i].measures, single.measures))
            << algorithm.name << " at " << values[i] << ", " << threads << " threads";
      }
    }
  }
}

TEST(Sweep, ACancelledSweepReturnsTheFinishedRowsInOrder) {
  const std::vector<TPoint> ring = test_support::ReferenceRing(7, 300, 180, 45);
  const Algorithm& dp = *FindAlgorithm("dp");
  const std::vector<double> values = SweepValues(dp.parameter, 1, 30, 40, false);
  std::atomic<bool> cancel{true};
  std::atomic<int> finished{0};
  // The flag is already set when the sweep starts, so no row is finished and the counter stays 0.
  // The count of 40 below therefore belongs to the second sweep alone.
  EXPECT_TRUE(Sweep(dp, ring, true, values, {&cancel, &finished}).empty());
  EXPECT_EQ(finished.load(), 0);
  cancel = false;
  const std::vector<SweepStep> all = Sweep(dp, ring, true, values, {&cancel, &finished});
  EXPECT_EQ(all.size(), values.size());
  EXPECT_EQ(finished.load(), 40);
}

}  // namespace
}  // namespace pelorin
