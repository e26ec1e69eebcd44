#pragma once
// The window's keys: one row per key, with what it does and the control
// whose tooltip names it. The window binds them from this table (keys reach
// it before the focused control) and the tooltips list them from it. A new
// key is a row here and a case in TfrmMain::DoKey.

#include <span>
#include <string_view>

namespace pelorin {

enum class KeyAction { Stop, Open, Undo, Redo, Save, Overlay, Workbench };

struct Key {
  KeyAction action;
  std::string_view sequence;  // as QKeySequence reads it ("Ctrl+Shift+Z")
  std::string_view does;      // what the tooltips say it does
  std::string_view
      control;  // the control whose tooltip names it too (the image area's names every key)
  // A focused edit box keeps the key for itself (undoing its own typing).
  bool editBoxKeeps = false;
};

std::span<const Key> Keys();

// The control whose tooltip lists every key.
inline constexpr std::string_view kKeyListControl = "imgDraw";

}  // namespace pelorin
