#pragma once
// The catalogue of algorithms as plain functions: every simplifier and
// smoother the program offers, with its parameter, run on a list of items
// (separators included, as the workspace holds them) without drawing,
// logging or files. The workbench's preview, the command line and the Python
// module run algorithms through it; the command table has a row for each
// entry, and an entry's result equals what its command commits.

#include <span>
#include <string_view>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// The one number that steers an algorithm.
struct AlgorithmParameter {
  std::string_view name;  // "tolerance", "factor", "window", "threshold"
  std::string_view unit;  // "px", "points", "" for none
  double min = 0;         // the range a caller may give
  double max = 0;
  double preset = 0;         // the value a new preview or a bare command line starts with
  bool integer = false;      // only whole values (a real one is rounded half up by the caller)
  bool logarithmic = false;  // a slider over the range moves in equal ratios
};

enum class AlgorithmKind { Simplifier, Smoother };

// items: the polyline as the workspace holds it, 3 to kCapacity items;
// closed: ClosedCurve (whether the curve runs back from its last item to
// its first). Returns the result's items.
using AlgorithmFunction = std::vector<TPoint> (*)(std::span<const TPoint> items, double parameter,
                                                  bool closed);

struct Algorithm {
  std::string_view name;       // the command's name, as runs.csv and the log say it
  std::string_view shortName;  // for the command line and Python: "dp", "fir"
  std::string_view summary;    // a line
  AlgorithmKind kind;
  AlgorithmParameter parameter;
  AlgorithmFunction run;
  // Its result is drawn, and so measured, with a separator (-1, -1) lifting
  // the pen; otherwise a separator is an ordinary point (the smoothers of
  // the window average it with its neighbours). As its command draws it.
  bool honoursSeparators;
};

// Every algorithm, the four of the window's buttons first.
std::span<const Algorithm> Algorithms();
// The algorithm of that name or short name; null for none.
const Algorithm* FindAlgorithm(std::string_view nameOrShortName);

// Throws std::invalid_argument, with a message a user can act on, for a
// parameter outside the algorithm's range or not whole where it must be.
void CheckParameter(const Algorithm& algorithm, double parameter);

// Runs algorithm on items after checking what every algorithm needs:
// throws std::invalid_argument, with a message a user can act on, for fewer
// than 3 or more than kCapacity items and for a parameter outside the range
// or not whole where it must be.
std::vector<TPoint> RunAlgorithm(const Algorithm& algorithm, std::span<const TPoint> items,
                                 double parameter, bool closed);

}  // namespace pelorin
