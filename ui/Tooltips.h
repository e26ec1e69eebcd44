#pragma once
// The controls' tooltips, built from the tables: a command button's from its
// command row (what it does, the settings it reads and what each means to
// it), a control's from its tooltip row, the commands that read its setting
// with what it means to each, and the keys (ui/Keys.h) that name it.

#include <string>
#include <string_view>

namespace pelorin {

// The tooltip of a command button (by its name, "cmdSmoothFIR") or of a
// control of the layout table; empty for a name that is neither.
std::string TooltipOf(std::string_view controlName);

}  // namespace pelorin
