#pragma once
// The command table: one row for every push button of the window, and one
// for every further algorithm of the catalogue (core/Algorithms.h), which
// has no button: the workbench, the command line and Program::RunAlgorithm
// run those. The window creates each button from its row and wires it to
// Program::Run; the
// row says what the command reads, what it shows, how its snapshot is named,
// how it draws and whether it pumps. Tests and benchmarks take their command
// lists from it.
//
// Adding a command: its algorithm in core/, its body (a function of the
// frame, in the commands file of its kind), one row with its body's
// declaration in Commands.cpp, and its row in the README's table of
// commands (a test compares the two). ARCHITECTURE.md walks through an
// example and lists every file.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "actions/ActionHost.h"
#include "actions/FileNames.h"
#include "actions/Settings.h"
#include "core/Color.h"
#include "render/RenderPolyline.h"

namespace pelorin {

class CommandFrame;

// A rectangle of the window's client area, in pixels.
struct Box {
  int left;
  int top;
  int width;
  int height;
};

// A setting a command reads, and what its value means to that command (the
// text a tooltip shows).
struct SettingRead {
  enum class Kind { Spin, Check, SeedText };
  Kind kind;
  SpinSetting spin = SpinSetting::NumPoints;     // Kind::Spin
  CheckSetting check = CheckSetting::Randomize;  // Kind::Check
  std::string_view meaning;

  constexpr SettingRead(SpinSetting s, std::string_view m)
      : kind(Kind::Spin), spin(s), meaning(m) {}
  constexpr SettingRead(CheckSetting c, std::string_view m)
      : kind(Kind::Check), check(c), meaning(m) {}
  static constexpr SettingRead SeedText(std::string_view m) { return SettingRead(m); }

 private:
  constexpr explicit SettingRead(std::string_view m) : kind(Kind::SeedText), meaning(m) {}
};

// What the RndColors check box does to a drawing.
enum class RandomColours {
  PerPoint,   // a random 24-bit colour before each drawn point
  OnePerRun,  // one dim random colour (PickDimColor) for the whole drawing
};

// How a command draws its result: the pen and brush it sets, then the
// polyline's style. The closing line (ClosedCurve checked) runs to the
// point the body names; for every command so far the first item drawn.
struct DrawStyle {
  TColor pen;             // width 1; the colour while RndColors is unchecked
  RandomColours random;   // while RndColors is checked
  bool clearBrush;        // a clear brush first, so markers are rings; otherwise the
                          // brush stays as the clearing left it (solid white: discs)
  bool honourSeparators;  // (-1, -1) lifts the pen; otherwise it is drawn as a point
  int markerLow;          // marker box (Vertices checked) from (x + markerLow, y + markerLow)
  int markerHigh;         // ... to (x + markerHigh, y + markerHigh)

  // The renderer's style; polls: pump and test the stop flag at every 100th item.
  constexpr RenderStyle ForRender(bool polls) const {
    return RenderStyle{honourSeparators, random == RandomColours::PerPoint, markerLow, markerHigh,
                       polls};
  }
};

struct Command {
  std::string_view name;     // as the user's notes, the log and the tests say it
  std::string_view summary;  // what it does, in a line (a tooltip's first line)
  // Runs inside the frame (actions/Frame.h). Empty for none.
  void (*body)(CommandFrame& frame);
  // Guarded: ignored while another command runs (a click delivered during a
  // pump) and before Start or after Close. Unguarded commands act at once.
  bool guarded;

  // The button: its name, rectangle and caption. An empty name: no button
  // (a catalogue row); the window makes none and the button checks skip it.
  std::string_view button;
  Box rect;
  std::string_view caption;

  // What the command reads besides what every command reads (Hold-on and
  // the debug toggle; Vertices, RndColors and ClosedCurve while it draws).
  std::initializer_list<SettingRead> reads;
  // The labels it writes.
  std::initializer_list<LabelId> shows;
  // Runs on the current polyline, commits its result and writes
  // vertices.txt with its snapshot (the others put a polyline in place).
  bool algorithm;
  SnapshotRule snapshot;
  // How it draws; empty when its own body draws nothing.
  std::optional<DrawStyle> style;
  // Whether it lets the window process events (so STOP and Esc can reach it).
  // Its drawing polls exactly when it pumps: this is the one source of both.
  bool pumps;
  // The box that holds its catalogue parameter (a button command's); none
  // for a catalogue row, whose parameter a caller gives.
  std::optional<SpinSetting> parameterBox = std::nullopt;

  bool HasButton() const { return !button.empty(); }
  // How the renderer draws its result: its style, polling when it pumps.
  // Needs a style.
  constexpr RenderStyle Rendering() const { return style->ForRender(pumps); }
};

// Every command: the button rows in the order the window creates their
// buttons, then a row for each catalogue entry beyond them, in the
// catalogue's order.
std::span<const Command> Commands();
// The command of that name; throws std::out_of_range for none.
const Command& CommandNamed(std::string_view name);

}  // namespace pelorin
