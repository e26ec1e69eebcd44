#pragma once
// A run's measures as named figures, in one order, for outputs that list
// them by name (the command line's sweep, the Python module's dict). The
// names are those of the runs.csv columns, so a sweep's columns and a log's
// can be joined by name.

#include <optional>
#include <string_view>
#include <vector>

#include "core/CurveMeasures.h"

namespace pelorin {

struct MeasureField {
  std::string_view name;
  // Empty where the figure does not exist for the run, as runs.csv leaves
  // the field empty: a distance when only one curve is empty, a deviation
  // with no vertex, an area or its change for an open curve, a change from 0,
  // the touchings when the crossings were capped.
  std::optional<double> value;
  bool integer = false;  // a count (crossings, touchings)
  // The figure is a lower bound: a count that stopped at its cap (the
  // crossings at kMeasuredCrossingCap). runs.csv writes it "≥10000".
  bool atLeast = false;
};

// Every figure of m, in the order of the runs.csv columns.
std::vector<MeasureField> MeasureFieldsOf(const RunMeasures& m);

}  // namespace pelorin
