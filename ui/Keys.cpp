/*
 * Holds the key table and hands it out as a read-only view; a row that leaves out the last field
 * gets editBoxKeeps = false, so just undo and redo yield to a focused edit box.
 */
#include "ui/Keys.h"

namespace pelorin {

std::span<const Key> Keys() {
  // Static storage keeps the returned span valid after the call.
  static constexpr Key kKeys[] = {
      {KeyAction::Stop, "Esc", "stops the running command", "cmdSTOP"},
      {KeyAction::Open, "Ctrl+O", "opens a points file or a picture, as a drop does",
       "cmdInitFromFile"},
      {KeyAction::Undo, "Ctrl+Z", "undoes the last press (a command, a load, Clear, a stroke)", "",
       true},
      {KeyAction::Redo, "Ctrl+Shift+Z", "redoes what was undone", "", true},
      {KeyAction::Redo, "Ctrl+Y", "redoes what was undone", "", true},
      {KeyAction::Save, "Ctrl+S", "saves the current result as vertices text, CSV, SVG or PNG", ""},
      {KeyAction::Overlay, "Ctrl+H",
       "shows or hides the last run's input and the segment realising its Hausdorff distance",
       "btnOverlay"},
      {KeyAction::Workbench, "Ctrl+E",
       "opens the workbench (or brings it to the front): zoom, live preview, runs, sweeps",
       "btnWorkbench"},
  };
  return kKeys;
}

}  // namespace pelorin
