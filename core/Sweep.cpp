/*
 * Spaces values over a range, then runs the algorithm once per value in parallel. Each step writes
 * only the slot of its own index, so the rows need no lock or sorting. A slot left empty marks a
 * step that cancelling skipped.
 */
#include "core/Sweep.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "core/MeasuredRun.h"
#include "core/Parallel.h"

namespace pelorin {

std::vector<double> SweepValues(const AlgorithmParameter& parameter, double from, double to,
                                int steps, bool logScale) {
  if (steps < 1) throw std::invalid_argument("a sweep needs at least 1 step");
  if (logScale && !(from > 0 && to > 0))
    throw std::invalid_argument("a logarithmic sweep needs a positive range");
  std::vector<double> values(static_cast<size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    // One step would divide 0 by 0, hence t = 0. From 1 to 100 in 3 steps, the middle t = 0.5
    // gives 10 with logScale, 50.5 without.
    const double t = steps == 1 ? 0.0 : static_cast<double>(i) / (steps - 1);
    double v = logScale ? from * std::pow(to / from, t) : from + (to - from) * t;
    if (i == steps - 1 && steps > 1) v = to;  // exactly the end asked for
    values[i] = parameter.integer ? std::round(v) : v;
  }
  return values;
}

std::vector<SweepStep> Sweep(const Algorithm& algorithm, std::span<const TPoint> items, bool closed,
                             std::span<const double> values, SweepControl control) {
  std::vector<std::optional<SweepStep>> rows(values.size());
  ParallelFor(values.size(), 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (control.cancel && control.cancel->load(std::memory_order_relaxed)) return;
      MeasuredRun run = RunAndMeasure(algorithm, items, values[i], closed);
      rows[i] = SweepStep{values[i], static_cast<int32_t>(run.result.size()), run.measures};
      if (control.finished) control.finished->fetch_add(1, std::memory_order_relaxed);
    }
  });
  std::vector<SweepStep> done;
  done.reserve(rows.size());
  for (std::optional<SweepStep>& row : rows) {
    // Later rows may be filled past a gap: with 0, 1 and 3 finished, only 0 and 1 are returned.
    if (!row) break;
    done.push_back(*row);
  }
  return done;
}

}  // namespace pelorin
