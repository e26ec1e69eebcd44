/*
 * Assembles each tooltip as plain text from static tables, holding no state of its own. TooltipOf
 * looks for a command button first and hands it to CommandTooltip; other names need a row in
 * kTips. For those it stacks up to four parts: the row's text, the setting's start, the commands
 * that read it and the keys. Each part comes from a helper that returns an empty string when it
 * has nothing to say, and Join then leaves out the part together with its line break.
 */
#include "ui/Tooltips.h"

#include <algorithm>
#include <string>
#include <vector>

#include "actions/Commands.h"
#include "actions/RunJudge.h"
#include "actions/Settings.h"
#include "ui/Keys.h"
#include "ui/Layout.h"

namespace pelorin {

namespace {

// What a control is for. about: for a caption label, the control it names,
// whose settings' readers its tooltip lists too.
struct Tip {
  std::string_view control;
  std::string_view text;
  std::string_view about = {};
};

// One row per control, found by exact name. A row with an empty text takes its wording from the
// row that about names, so a caption and its box cannot drift apart. That works one level deep:
// the named row's own about is not followed.
const Tip kTips[] = {
    {"seNumPoints", "The point count."},
    {"txtRandSeed",
     "The seed of the test ring: an integer, decimal or hexadecimal after $, x or 0x."},
    {"chkRandomize", "Checking it makes a new ring at once, from a clock-based seed."},
    {"seBLRadius", "The test ring's base radius, in pixels."},
    {"seRndRange", "The test ring's random range, in pixels."},
    {"btnDrawMode",
     "Draw mode: while it is down, drag with the left button in the image area to draw a stroke; "
     "releasing the button makes the stroke the input polyline."},
    {"btnClear", "Clears the image area to white; the polyline stays."},
    {"panelCurColor", "The colour under the mouse in the image area."},
    {"chkHoldOn",
     "Hold-on: commands draw over what is shown instead of clearing the image area first, so a "
     "loaded picture stays behind the drawing."},
    {"seKernelParam", "KernelParam: what it means depends on the command."},
    {"chkAutoMode", "AutoMode."},
    {"chkSafeLimit", "SafeLimit."},
    {"seSafePercent", "SafePercent: a reduction percentage."},
    {"seFilterThresh", "FilterThresh: a spectral magnitude."},
    {"chkVertices", "Every drawing marks its vertices."},
    {"chkClosedCurve", "Every drawing ends with a line back to its first point."},
    {"chkRndColors",
     "Drawings in random colours: a colour per point (the smoothers: one dim colour per run)."},
    {"btnDebug", "Debug: while it is down, the commands write every point into the log."},
    {"imgDraw",
     "The drawing surface: every command draws its result here. Moving the mouse over it shows the "
     "colour underneath; in draw mode a drag draws a stroke. A points file or a picture dropped on "
     "the window is loaded."},
    {"memoDebug", "The log of the last command (Ctrl+A selects all, Ctrl+C copies)."},
    {"memoPoints", "The text of the last points file."},
    {"memoVertices", "The vertices of the last result, as in vertices.txt."},
    {"Label1", "", "seNumPoints"},
    {"Label7", "", "txtRandSeed"},
    {"Label2", "", "seBLRadius"},
    {"Label5", "", "seRndRange"},
    {"labelCurColor", "The position, colour (red, green, blue) and gray value under the mouse."},
    {"lblInfo1", "nPoints: the points the last command started from."},
    {"lblInfo2", "nCount: the points of the result."},
    {"lblInfo3", "Percent: how much SmartDecimation reduced the point count."},
    {"Label3", "", "seKernelParam"},
    {"Label4", "", "seSafePercent"},
    {"Bevel1", "Separates the simplifiers' controls from the smoothers'."},
    {"Label6", "", "seFilterThresh"},
    {"lblInfo4",
     "SmoothFFT's spectrum: the mean coefficient magnitude and the largest one divided by the "
     "count."},
    {"lblDataSet", "The points file loaded last."},
    {"lblMeasures", kMeasuresTip},
    {"btnOverlay", kOverlayTip},
    {"lblStatus", "Confirms the last save, undo, redo, stop or points file loaded."},
    {"btnWorkbench",
     "Workbench: a second window that shows the curves up close, previews any algorithm live "
     "and compares the session's runs."},
};

// The result points into the static table, so it stays valid; null means the name has no row.
const Tip* TipOf(std::string_view control) {
  for (const Tip& t : kTips) {
    if (t.control == control) return &t;
  }
  return nullptr;
}

// The control that holds what a command reads.
std::string_view ControlOf(const SettingRead& read) {
  // The seed is free text with neither a spin nor a check id, so no layout row can be matched to
  // it and its box is named here.
  if (read.kind == SettingRead::Kind::SeedText) return "txtRandSeed";
  for (const layout::Control& c : layout::Controls()) {
    if (read.kind == SettingRead::Kind::Spin && c.spin == read.spin) return c.name;
    if (read.kind == SettingRead::Kind::Check && c.check == read.check) return c.name;
  }
  // An empty name equals no real control's name, so ReadersOf passes over such a read.
  return {};
}

std::string SettingName(const SettingRead& read) {
  switch (read.kind) {
    case SettingRead::Kind::Spin:
      return std::string(SpinBoxOf(read.spin).name);
    case SettingRead::Kind::Check:
      return std::string(CheckBoxOf(read.check).name);
    case SettingRead::Kind::SeedText:
      return "Seed";
  }
  return {};
}

std::string Join(std::string a, std::string_view b) {
  // Both tests keep stray line breaks out: joining "" and "A" gives "A", joining "A" and "" gives
  // "A", and only "A" and "B" get a break between them.
  if (b.empty()) return a;
  if (!a.empty()) a += "\n";
  a += b;
  return a;
}

// The keys the control's tooltip names, those of one action on one line:
// "Ctrl+Shift+Z or Ctrl+Y: redoes ...".
std::string KeysOf(std::string_view control) {
  // The control named by kKeyListControl lists every key; any other lists just the keys bound to
  // it.
  auto named = [control](const Key& k) {
    return control == kKeyListControl || k.control == control;
  };
  std::string text;
  std::vector<KeyAction> done;
  for (const Key& k : Keys()) {
    // An action is written out at its first key, with all its other keys gathered by the inner
    // loop. When the outer loop reaches Ctrl+Y after Ctrl+Shift+Z, redo is already in done and is
    // skipped.
    if (!named(k) || std::find(done.begin(), done.end(), k.action) != done.end()) continue;
    done.push_back(k.action);
    std::string line;
    for (const Key& same : Keys()) {
      if (same.action != k.action || !named(same)) continue;
      line += (line.empty() ? "" : " or ") + std::string(same.sequence);
    }
    line += ": ";
    // The wording comes from the action's first named row; what later rows of the same action say
    // is not shown.
    line += k.does;
    text = Join(text, line);
  }
  return text.empty() ? text : "Keys:\n" + text;
}

std::string CommandTooltip(const Command& command) {
  std::string text(command.summary);
  text += ".";
  // Without this test a command that reads no setting would show a bare "Reads:" heading.
  if (command.reads.size() > 0) {
    std::string reads = "Reads:";
    for (const SettingRead& r : command.reads) {
      // Appended piece by piece: "\n" + a temporary string makes GCC 12 at -O3
      // warn of an overlapping copy that cannot happen (-Wrestrict).
      reads += '\n';
      reads += SettingName(r);
      reads += ": ";
      reads += r.meaning;
    }
    text = Join(text, reads);
  }
  return Join(text, KeysOf(command.button));
}

// The commands that read what the control holds, with what it means to each.
std::string ReadersOf(std::string_view control) {
  std::string text;
  for (const Command& c : Commands()) {
    if (!c.HasButton()) continue;  // not run from the window
    for (const SettingRead& r : c.reads) {
      // Matched by control rather than by setting, so spin boxes, check boxes and the seed box all
      // go through the same comparison.
      if (ControlOf(r) == control)
        text = Join(text, std::string(c.name) + ": " + std::string(r.meaning));
    }
  }
  return text.empty() ? text : "Read by:\n" + text;
}

// A setting's range and start: a spin box's, a check box's or a toggle's.
std::string StartOf(std::string_view control) {
  const layout::Control& row = layout::ControlNamed(control);
  if (row.spin) {
    const SpinBox& box = SpinBoxOf(*row.spin);
    // With min 1, max 9 and value 5 this gives "From 1 to 9; 5 at start."
    return "From " + std::to_string(box.min) + " to " + std::to_string(box.max) + "; " +
           std::to_string(box.value) + " at start.";
  }
  // Neither a spin nor a check setting, as with the seed box or a plain label: there is no start
  // to tell.
  if (!row.check) return {};
  const bool down = CheckBoxOf(*row.check).checked;
  // A check setting may also sit on a toggle button, which is down or up rather than checked.
  if (row.kind == layout::Kind::Check) return down ? "Checked at start." : "Unchecked at start.";
  return down ? "Down at start." : "Up at start.";
}

}  // namespace

std::string TooltipOf(std::string_view controlName) {
  for (const Command& c : Commands()) {
    if (c.HasButton() && c.button == controlName) return CommandTooltip(c);
  }
  const Tip* tip = TipOf(controlName);
  // The steps below run only for names with a row, so a control added to the layout needs one in
  // kTips to get a tooltip.
  if (tip == nullptr) return {};
  // For Label1 this is seNumPoints: its text is "", so the tooltip opens with "The point count.",
  // followed by that box's range and readers.
  const std::string_view about = tip->about.empty() ? tip->control : tip->about;
  std::string text(tip->text);
  if (!tip->about.empty()) {
    if (const Tip* named = TipOf(about)) text = Join(text, named->text);
  }
  text = Join(text, StartOf(about));
  text = Join(text, ReadersOf(about));
  // Keys are looked up by the control's own name, not by about, so a caption does not repeat the
  // keys of the box it names.
  return Join(text, KeysOf(controlName));
}

}  // namespace pelorin
