#pragma once
// The one body every catalogue row of the command table runs (core/Algorithms.h):
// the algorithm named like the running row, on the current polyline, in the
// frame's order. Its parameter is the one a caller gave (Program::RunAlgorithm),
// or the catalogue's preset when the row is run as a press of the table.

namespace pelorin {

class CommandFrame;

namespace commands {

// BeginAction, ClearSurface, RequireThree, the catalogue function timed
// (ClosedCurve as read then), Draw in the row's style with the closing line
// to the first result item, info 2 "nCount: <count>", CommitResult,
// SaveOutputs (the row's snapshot rule), NoteRun with the catalogue
// parameter's name and the exact value, EndAction.
void CatalogueAlgorithm(CommandFrame& f);

}  // namespace commands
}  // namespace pelorin
