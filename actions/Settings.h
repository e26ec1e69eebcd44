#pragma once
// The window's settings as the commands see them: every spin box with its
// range, step and default, every check box and toggle with its default, and
// the seed box's first text. The window builds its boxes from these tables,
// commands bring a spin value into its range with them, and the recording
// test host starts from the same defaults.

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/Point.h"

namespace pelorin {

// ---- spin boxes

enum class SpinSetting { NumPoints, BLRadius, RndRange, KernelParam, FilterThresh, SafePercent };

struct SpinBox {
  SpinSetting setting;
  std::string_view name;  // the setting's name, as the window's label and the debug notes say it
  int min;
  int max;
  int step;   // one click of the arrows
  int value;  // at start-up
};

inline constexpr SpinBox kSpinBoxes[] = {
    {SpinSetting::NumPoints, "NumPoints", 3, kCapacity, 1, 200},
    {SpinSetting::BLRadius, "BLRadius", 30, 3000, 10, 180},
    {SpinSetting::RndRange, "RndRange", 0, 100, 1, 45},
    {SpinSetting::KernelParam, "KernelParam", 2, 128, 1, 2},
    {SpinSetting::FilterThresh, "FilterThresh", 10, 3000, 1, 200},
    {SpinSetting::SafePercent, "SafePercent", 1, 95, 1, 80},
};

// The row of a setting. A setting without one (a new enumerator without its
// row, a value cast from a number) is a fault: it does not compile where the
// call is evaluated at compile time and throws std::out_of_range otherwise.
constexpr const SpinBox& SpinBoxOf(SpinSetting which) {
  for (const SpinBox& box : kSpinBoxes) {
    if (box.setting == which) return box;
  }
  throw std::out_of_range("no spin box row for setting " + std::to_string(static_cast<int>(which)));
}

// The value brought into the box's range, as the box itself does when it
// loses the focus or is written.
constexpr int ClampToBox(SpinSetting which, int value) {
  const SpinBox& box = SpinBoxOf(which);
  return value < box.min ? box.min : value > box.max ? box.max : value;
}

// ---- check boxes and toggle buttons

enum class CheckSetting {
  Randomize,
  HoldOn,
  Vertices,
  RndColors,
  ClosedCurve,
  AutoMode,
  SafeLimit,
  Debug
};

struct CheckBox {
  CheckSetting setting;
  std::string_view name;
  bool checked;  // at start-up (a toggle: down)
};

inline constexpr CheckBox kCheckBoxes[] = {
    {CheckSetting::Randomize, "Randomize", false},    {CheckSetting::HoldOn, "HoldOn", false},
    {CheckSetting::Vertices, "Vertices", true},       {CheckSetting::RndColors, "RndColors", false},
    {CheckSetting::ClosedCurve, "ClosedCurve", true}, {CheckSetting::AutoMode, "AutoMode", true},
    {CheckSetting::SafeLimit, "SafeLimit", true},     {CheckSetting::Debug, "Debug", false},
};

// The row of a setting; as SpinBoxOf, a setting without one does not
// compile or throws std::out_of_range.
constexpr const CheckBox& CheckBoxOf(CheckSetting which) {
  for (const CheckBox& box : kCheckBoxes) {
    if (box.setting == which) return box;
  }
  throw std::out_of_range("no check box row for setting " +
                          std::to_string(static_cast<int>(which)));
}

// ---- the seed box

inline constexpr std::string_view kSeedTextAtStart = "2021";

}  // namespace pelorin
