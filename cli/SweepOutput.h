#pragma once
// What the command line's sweep writes: its rows as CSV and a plot of the
// Hausdorff distance and the RMS deviation against the kept points.

#include <span>
#include <string>

#include "core/Algorithms.h"
#include "core/Sweep.h"

namespace pelorin {

// A header "parameter,kept," and the names of MeasureFieldsOf, then a row a
// step, CR LF after each (as runs.csv). Numbers in the shortest text that reads back as the
// same double ("." whatever the locale); a figure that does not exist is an
// empty field, and a capped crossing count reads "≥10000", as in runs.csv.
std::string SweepCsv(std::span<const SweepStep> steps);

// An SVG of width x height pixels: the Hausdorff distance and the RMS
// deviation (px) over the kept points, one marked line each, with axes,
// their ranges and a legend; title above. Steps without the figure are
// left out of its line.
std::string SweepPlotSvg(std::span<const SweepStep> steps, const std::string& title,
                         int width = 720, int height = 480);

}  // namespace pelorin
