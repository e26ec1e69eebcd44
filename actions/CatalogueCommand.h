#pragma once
// The one body every catalogue row of the command table runs (core/Algorithms.h):
// the algorithm named like the running row, on the current polyline, in the
// frame's order. Its parameter is the one a caller gave (Program::RunAlgorithm),
// or the catalogue's preset when the row is run as a press of the table.

namespace pelorin {

class CommandFrame;

namespace commands {

// BeginAlgorithmRun, the catalogue function timed (ClosedCurve as read
// then), Draw in the row's style with the closing line to the first result
// item, info 2 "nCount: <count>", EndAlgorithmRun with the catalogue
// parameter's name and the exact value (its snapshot by the row's rule).
void CatalogueAlgorithm(CommandFrame& f);

}  // namespace commands
}  // namespace pelorin
