// The layout table and what the window derives from it.

#include "ui/Layout.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "render/DrawSurface.h"

namespace pelorin::layout {

namespace {

// imgDraw takes its sides from the surface, so the unscaled picture just fills it.
constexpr int kArea = DrawSurface::kAreaSize;
// Where the measures stand while the data set name is short (the start-up
// caption, a name of some 30 characters): a text with two-digit figures and
// touchings still fits on the row from here.
constexpr int kMeasuresLeft = 200;

constexpr Control kControls[] = {
    {.name = "seNumPoints",
     .kind = Kind::Spin,
     .rect = {90, 20, 57, 22},
     .caption = {},
     .spin = SpinSetting::NumPoints},
    {.name = "txtRandSeed",
     .kind = Kind::Edit,
     .rect = {55, 55, 91, 21},
     .caption = kSeedTextAtStart},
    {.name = "chkRandomize",
     .kind = Kind::Check,
     .rect = {55, 80, 92, 17},
     .caption = "Randomize",
     .check = CheckSetting::Randomize},
    {.name = "seBLRadius",
     .kind = Kind::Spin,
     .rect = {90, 100, 57, 22},
     .caption = {},
     .spin = SpinSetting::BLRadius},
    {.name = "seRndRange",
     .kind = Kind::Spin,
     .rect = {90, 125, 57, 22},
     .caption = {},
     .spin = SpinSetting::RndRange},
    {.name = "btnDrawMode", .kind = Kind::Toggle, .rect = {35, 165, 23, 22}, .caption = "+"},
    {.name = "btnClear", .kind = Kind::Button, .rect = {65, 165, 23, 22}, .caption = "C"},
    {.name = "panelCurColor", .kind = Kind::Panel, .rect = {95, 165, 23, 22}, .caption = {}},
    {.name = "chkHoldOn",
     .kind = Kind::Check,
     .rect = {285, 70, 81, 17},
     .caption = "chkHoldOn",
     .check = CheckSetting::HoldOn},
    {.name = "seKernelParam",
     .kind = Kind::Spin,
     .rect = {610, 15, 46, 22},
     .caption = {},
     .spin = SpinSetting::KernelParam},
    {.name = "chkAutoMode",
     .kind = Kind::Check,
     .rect = {535, 40, 101, 17},
     .caption = "chkAutoMode",
     .check = CheckSetting::AutoMode},
    {.name = "chkSafeLimit",
     .kind = Kind::Check,
     .rect = {535, 60, 81, 17},
     .caption = "chkSafeLimit",
     .check = CheckSetting::SafeLimit},
    {.name = "seSafePercent",
     .kind = Kind::Spin,
     .rect = {620, 55, 46, 22},
     .caption = {},
     .spin = SpinSetting::SafePercent},
    {.name = "seFilterThresh",
     .kind = Kind::Spin,
     .rect = {740, 55, 71, 22},
     .caption = {},
     .spin = SpinSetting::FilterThresh},
    {.name = "chkVertices",
     .kind = Kind::Check,
     .rect = {535, 85, 106, 17},
     .caption = "chkVertices",
     .check = CheckSetting::Vertices},
    {.name = "chkClosedCurve",
     .kind = Kind::Check,
     .rect = {535, 105, 106, 17},
     .caption = "chkClosedCurve",
     .check = CheckSetting::ClosedCurve},
    {.name = "chkRndColors",
     .kind = Kind::Check,
     .rect = {535, 125, 106, 17},
     .caption = "chkRndColors",
     .check = CheckSetting::RndColors},
    {.name = "btnDebug",
     .kind = Kind::Toggle,
     .rect = {784, 165, 23, 22},
     .caption = "D",
     .anchor = Anchor::Right,
     .check = CheckSetting::Debug},
    // The overlay of the last run's judgement on the image area (a view, no setting).
    {.name = "btnOverlay",
     .kind = Kind::Toggle,
     .rect = {754, 165, 23, 22},
     .caption = "H",
     .anchor = Anchor::Right},
    // Opens the workbench window, in the free space left of the overlay toggle.
    {.name = "btnWorkbench",
     .kind = Kind::Button,
     .rect = {724, 165, 23, 22},
     .caption = "W",
     .anchor = Anchor::Right},
    {.name = "imgDraw", .kind = Kind::Image, .rect = {35, 195, kArea, kArea}, .caption = {}},
    {.name = "memoDebug",
     .kind = Kind::Memo,
     .rect = {550, 195, 261, 501},
     .caption = "memoDebug",
     .anchor = Anchor::LeftRight,
     .list = ListId::Debug},
    {.name = "memoPoints",
     .kind = Kind::Memo,
     .rect = {105, 200, 206, 486},
     .caption = "memoPoints",
     .list = ListId::Points,
     .hidden = true},
    {.name = "memoVertices",
     .kind = Kind::Memo,
     .rect = {320, 200, 206, 486},
     .caption = "memoVertices",
     .list = ListId::Vertices,
     .hidden = true},
    {.name = "Label1",
     .kind = Kind::Label,
     .rect = {35, 25, 0, kLabelHeight},
     .caption = "numPoints:"},
    {.name = "Label7", .kind = Kind::Label, .rect = {20, 60, 0, kLabelHeight}, .caption = "Seed"},
    {.name = "Label2",
     .kind = Kind::Label,
     .rect = {35, 105, 0, kLabelHeight},
     .caption = "BL radius:"},
    {.name = "Label5",
     .kind = Kind::Label,
     .rect = {35, 130, 0, kLabelHeight},
     .caption = "rndRange"},
    {.name = "labelCurColor",
     .kind = Kind::Label,
     .rect = {125, 175, 0, kLabelHeight},
     .caption = "labelCurColor",
     .label = LabelId::CurColor},
    {.name = "lblInfo1",
     .kind = Kind::Label,
     .rect = {395, 100, 0, kLabelHeight},
     .caption = "lblInfo1",
     .label = LabelId::Info1},
    {.name = "lblInfo2",
     .kind = Kind::Label,
     .rect = {395, 120, 0, kLabelHeight},
     .caption = "lblInfo2",
     .label = LabelId::Info2},
    {.name = "lblInfo3",
     .kind = Kind::Label,
     .rect = {395, 140, 0, kLabelHeight},
     .caption = "lblInfo3",
     .label = LabelId::Info3,
     .bold = true},
    {.name = "Label3",
     .kind = Kind::Label,
     .rect = {535, 20, 0, kLabelHeight},
     .caption = "KernelParam"},
    {.name = "Label4", .kind = Kind::Label, .rect = {670, 60, 0, kLabelHeight}, .caption = "%"},
    {.name = "Bevel1", .kind = Kind::Bevel, .rect = {685, 10, 6, 146}, .caption = {}},
    {.name = "Label6", .kind = Kind::Label, .rect = {710, 60, 0, kLabelHeight}, .caption = "Thrs"},
    {.name = "lblInfo4",
     .kind = Kind::Label,
     .rect = {705, 135, 0, kLabelHeight},
     .caption = "lblInfo4",
     .label = LabelId::Info4},
    {.name = "lblDataSet",
     .kind = Kind::Label,
     .rect = {35, 715, 0, kLabelHeight},
     .caption = "lblDataSet",
     .label = LabelId::DataSet},
    // Confirms a save, an undo or redo, a stop, a points file's lines read;
    // in the free row between the image area and the data set name.
    {.name = "lblStatus", .kind = Kind::Label, .rect = {35, 700, 0, kLabelHeight}, .caption = {}},
    // The last run's measures, in the free strip right of the data set name.
    {.name = "lblMeasures",
     .kind = Kind::Label,
     .rect = {kMeasuresLeft, 715, 0, kLabelHeight},
     .caption = {},
     .label = LabelId::Measures,
     .follows = "lblDataSet"},
};

}  // namespace

std::span<const Control> Controls() { return kControls; }

// Names are compared exactly, case included. The reference is to a row of the static table, so it
// stays valid and can be handed on to LabelRoom, which needs the row itself.
const Control& ControlNamed(std::string_view name) {
  for (const Control& c : kControls) {
    if (c.name == name) return c;
  }
  throw std::out_of_range("no control is named \"" + std::string(name) + "\"");
}

Box RectAt(const Box& laidOut, Anchor anchor, int clientWidth) {
  Box r = laidOut;
  // Negative when the window is narrower than the layout. At 927 it is 100: btnDebug moves from
  // 784 to 884, and memoDebug widens from 261 to 361.
  const int grown = clientWidth - kClientWidth;
  switch (anchor) {
    case Anchor::Left:
      break;
    case Anchor::Right:
      r.left += grown;
      break;
    case Anchor::LeftRight:
      // Kept from going negative: at a client width of 500, 261 - 327 would be.
      r.width = std::max(0, r.width + grown);
      break;
  }
  return r;
}

// Holds for a label at its laid-out corner; a follower that has been moved needs LabelRoomAt with
// the corner it really has.
int LabelRoom(const Control& label, int clientWidth) {
  return LabelRoomAt(label, label.rect.left, label.rect.top, clientWidth);
}

// Starts with the distance to the right edge and shortens it at each control in the way. Label7 at
// (20, 60) covers the rows 60 to 73; txtRandSeed covers 55 to 76 and starts at 55, so the room is
// at most 55 - 20 = 35.
int LabelRoomAt(const Control& label, int left, int top, int clientWidth) {
  int room = clientWidth - left;
  const int bottom = top + kLabelHeight;
  // Of an obstacle's horizontal extent just the left edge counts, so other labels limit the room
  // although their rows have width 0.
  auto meet = [&](const Box& r) {
    // A control that starts at the label's corner or left of it sets no limit, however far it
    // reaches to the right.
    if (r.left <= left) return;
    // Both comparisons are strict: a control that merely touches the row's top or bottom edge is
    // no obstacle.
    if (r.top < bottom && r.top + r.height > top) room = std::min(room, r.left - left);
  };
  // Command buttons are taken where the command table puts them, without RectAt, so they count at
  // the same place for every client width.
  for (const Command& c : Commands()) meet(c.rect);
  // The label itself is recognised by its address, so label must be a row of this table and not a
  // copy. Leaving out followers means that lblDataSet is measured past lblMeasures, although that
  // one stands at 200 on the same row.
  for (const Control& c : kControls) {
    // A follower stands where its label leaves room; the label it follows
    // lies to its left.
    if (&c == &label || c.hidden || c.follows == label.name || label.follows == c.name) continue;
    // Obstacles are moved to this width first, since a wider window takes the right-anchored
    // buttons away from the labels.
    meet(RectAt(c.rect, c.anchor, clientWidth));
  }
  return room;
}

// Measuring at kClientWidth covers the worst case: a wider window leaves obstacles in place or
// moves them to the right, so a caption that fits here fits there too.
std::vector<TightCaption> TightCaptions() {
  std::vector<TightCaption> tight;
  for (const Control& c : kControls) {
    if (c.kind == Kind::Label && !c.label) tight.push_back({c.caption, LabelRoom(c, kClientWidth)});
    // chkRandomize is 92 wide, which leaves 92 - 13 - 4 = 75 for its caption.
    if (c.kind == Kind::Check) tight.push_back({c.caption, c.rect.width - kCheckMark - kCheckGap});
  }
  return tight;
}

// Uses the rectangles as laid out, with labels one row high; further rows of a wrapped label are
// not counted. In this table lblDataSet and lblMeasures reach lowest, to 715 + 13 = 728, which
// leaves 6 of the 734 unless a command button reaches further down.
int BottomMargin() {
  int lowest = 0;
  for (const Command& c : Commands()) lowest = std::max(lowest, c.rect.top + c.rect.height);
  for (const Control& c : kControls) lowest = std::max(lowest, c.rect.top + c.rect.height);
  return kClientHeight - lowest;
}

}  // namespace pelorin::layout
