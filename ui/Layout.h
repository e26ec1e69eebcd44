#pragma once
// The window's layout: every control but the command buttons (those are
// rows of the command table, actions/Commands.h), with its kind, its
// rectangle in a client area of kClientWidth x kClientHeight, caption and
// anchoring. The window creates its controls from
// it, in its order (which is the order Tab walks them, after the command
// buttons); the captions the window font must fit, the room each label has
// before the next control and the movement of the anchored controls when
// the window is resized all come from it. Moving a control is its row here
// and its rectangle in tests/ui/test_main_window.cpp's `controls` table,
// written out there as literals on purpose: the check of the positions.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "actions/ActionHost.h"
#include "actions/Commands.h"
#include "actions/Settings.h"

namespace pelorin::layout {

// The client area the rows' rectangles are laid out in, which is also the
// window's starting and smallest one; with a classic 8-pixel border and a
// 31-pixel caption the outer size is 843 x 773.
inline constexpr int kClientWidth = 827;
inline constexpr int kClientHeight = 734;
// The row height of a label.
inline constexpr int kLabelHeight = 13;
// A check box's mark and the gap between it and its caption.
inline constexpr int kCheckMark = 13;
inline constexpr int kCheckGap = 4;

enum class Kind {
  Spin,    // integer spin box (range, step and default: its setting's row in kSpinBoxes)
  Edit,    // one-line edit box
  Check,   // check box
  Button,  // small flat button without keyboard focus
  Toggle,  // the same, staying down until clicked again
  Panel,   // colour panel
  Bevel,   // vertical line
  Image,   // the image area showing the drawing surface
  Memo,    // multi-line text
  Label,   // sizes itself to its text, from its top-left corner
};

// Which edges follow the window's right edge when it is resized.
enum class Anchor {
  Left,       // stays where it is
  Right,      // moves with the right edge
  LeftRight,  // stretches with it
};

struct Control {
  std::string_view name;
  Kind kind;
  Box rect;                  // labels: the width is unused
  std::string_view caption;  // the caption, or the initial text
  Anchor anchor = Anchor::Left;
  // The setting a spin box, check box or toggle holds.
  std::optional<SpinSetting> spin = std::nullopt;
  std::optional<CheckSetting> check = std::nullopt;
  // A label the commands write; it wraps a text too wide for its room. The
  // other labels, like the check boxes, must show their caption unbroken:
  // the window font is narrowed until they do.
  std::optional<LabelId> label = std::nullopt;
  // A text the commands write.
  std::optional<ListId> list = std::nullopt;
  bool hidden = false;
  bool bold = false;
  // A label that follows another label on its row: placed right of that
  // label's last row, never left of the corner its own row gives it, or on the row
  // below when its text does not fit there. The label it follows takes its
  // room as if the follower were not there, so it wraps as it always did.
  std::string_view follows = {};
};

// Every row, in the order the window creates them.
std::span<const Control> Controls();
// The row of that name; throws std::out_of_range for none.
const Control& ControlNamed(std::string_view name);

// A row's rectangle (laid out at kClientWidth) moved or stretched by its
// anchor to this client width.
Box RectAt(const Box& laidOut, Anchor anchor, int clientWidth);

// The room a label has at this client width: up to the nearest shown
// control to its right that its first row meets, command buttons included,
// or the right edge. Its followers are not counted.
int LabelRoom(const Control& label, int clientWidth);
// The same for the label's first row at (left, top): where a follower stands.
int LabelRoomAt(const Control& label, int left, int top, int clientWidth);

// The captions that must fit unbroken, each with the width it has: a label's
// room at kClientWidth, a check box's width less its mark and gap.
struct TightCaption {
  std::string_view caption;
  int room;
};
std::vector<TightCaption> TightCaptions();

// The room below the lowest control in the kClientWidth x kClientHeight
// client area.
int BottomMargin();

}  // namespace pelorin::layout
