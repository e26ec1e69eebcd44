// The settings tables: every setting finds its own row, and one without a
// row is refused loudly instead of reading another setting's row.

#include <gtest/gtest.h>

#include <stdexcept>

#include "actions/Settings.h"

namespace pelorin {
namespace {

TEST(Settings, EverySpinSettingFindsItsOwnRow) {
  for (const SpinBox& box : kSpinBoxes) {
    EXPECT_EQ(&SpinBoxOf(box.setting), &box)
        << box.name << ": the lookup found another row (a setting listed twice)";
  }
}

TEST(Settings, EveryCheckSettingFindsItsOwnRow) {
  for (const CheckBox& box : kCheckBoxes) {
    EXPECT_EQ(&CheckBoxOf(box.setting), &box)
        << box.name << ": the lookup found another row (a setting listed twice)";
  }
}

// A compile-time lookup of a setting with no row does not compile; these
// are the run-time ones.
struct UnknownCase {
  const char* fault;
  int value;  // cast to each setting type
};

const UnknownCase kUnknown[] = {
    {"a setting past the table silently read the first row", 99},
    {"a negative setting silently read the first row", -1},
};

TEST(Settings, AnUnknownSettingThrowsInsteadOfReadingTheFirstRow) {
  for (const UnknownCase& c : kUnknown) {
    EXPECT_THROW(SpinBoxOf(static_cast<SpinSetting>(c.value)), std::out_of_range) << c.fault;
    EXPECT_THROW(CheckBoxOf(static_cast<CheckSetting>(c.value)), std::out_of_range) << c.fault;
  }
}

}  // namespace
}  // namespace pelorin
