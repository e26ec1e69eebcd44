#pragma once
// The texts that confirm a request in the status lines (the main window's
// bottom strip and the workbench's status bar): a save, an undo or redo, a
// stop, a load that read fewer points than the file has lines.

#include <string>

namespace pelorin::workbench {

// After a points file was loaded: "points.txt: 3 of 12 lines read as
// points (1 stroke separator)"; every non-blank line counts, a line
// without a delimiter is a separator. Empty when the file cannot be read
// again.
std::string LoadConfirmation(const std::string& path);
// The same count for a text already read.
std::string LoadConfirmationOf(const std::string& name, const std::string& text);
std::string SaveConfirmation(const std::string& path, int points);
// forward: a redo. left: the levels still there to undo (or redo).
std::string UndoConfirmation(bool forward, int left);
std::string StopConfirmation();

}  // namespace pelorin::workbench
