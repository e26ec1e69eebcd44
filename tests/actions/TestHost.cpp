/*
 * Stands in for the program's window in tests: settings come from plain maps, and what a command
 * shows goes into other maps, lists and counters. Reading a setting also raises a flag, which
 * SpinsRead and ChecksRead later turn into sets. Calls whose order matters to a test add a line to
 * one event list through Record. PumpEvents hands control back to the test in the middle of a
 * command, so the test can stop the command or look at its state there. CaptureView and
 * RestoreView copy a view out and back without raising read flags.
 */
#include "tests/actions/TestHost.h"

#include <filesystem>
#include <utility>

#include "io/PointsText.h"

namespace pelorin::testing {

const char* ListName(ListId which) {
  switch (which) {
    case ListId::Debug:
      return "debug";
    case ListId::Vertices:
      return "vertices";
    case ListId::Points:
      return "points";
  }
  return "?";
}

const char* CursorName(CursorKind cursor) {
  switch (cursor) {
    case CursorKind::Default:
      return "default";
    case CursorKind::Busy:
      return "busy";
    case CursorKind::Cross:
      return "cross";
  }
  return "?";
}

TestHost::TestHost() {
  // Gives every box in the tables an entry, so operator[] in ReadSpin and ReadCheck finds the
  // default and does not make up a 0 or false.
  for (const SpinBox& box : kSpinBoxes) spins[box.setting] = box.value;
  for (const CheckBox& box : kCheckBoxes) checks[box.setting] = box.checked;
}

TestHost::~TestHost() = default;

void TestHost::Record(std::string event) {
  // Switches off the event list alone: counters, messages and cursors are still kept.
  if (recordEvents) events.push_back(std::move(event));
}

std::string TestHost::PathOf(const std::string& name) const {
  return (std::filesystem::path(tempDir_.Root()) / name).string();
}

void TestHost::ClearRecord() {
  labels.clear();
  lists.clear();
  messages.clear();
  cursors.clear();
  events.clear();
  // The number given to onPump comes from this counter, so the first pump after a clear is number
  // 1 again.
  pumps = 0;
  repaints = 0;
  spinRead_.fill(false);
  checkRead_.fill(false);
  seedTextRead = false;
}

int TestHost::ReadSpin(SpinSetting which) {
  // The enumerator's value is the index, so the enumerators must stay below the number of rows in
  // kSpinBoxes.
  spinRead_[static_cast<size_t>(which)] = true;
  return spins[which];
}

bool TestHost::ReadCheck(CheckSetting which) {
  checkRead_[static_cast<size_t>(which)] = true;
  return checks[which];
}

std::set<SpinSetting> TestHost::SpinsRead() const {
  std::set<SpinSetting> read;
  for (const SpinBox& box : kSpinBoxes) {
    if (spinRead_[static_cast<size_t>(box.setting)]) read.insert(box.setting);
  }
  return read;
}

std::set<CheckSetting> TestHost::ChecksRead() const {
  std::set<CheckSetting> read;
  for (const CheckBox& box : kCheckBoxes) {
    if (checkRead_[static_cast<size_t>(box.setting)]) read.insert(box.setting);
  }
  return read;
}

std::string TestHost::SeedText() {
  seedTextRead = true;
  return seedText;
}

void TestHost::SetSeedText(const std::string& text) {
  seedText = text;
  Record("seed " + text);
}

void TestHost::SetPointCount(int value) {
  // The point-count box clamps what is written to its range.
  spins[SpinSetting::NumPoints] = ClampToBox(SpinSetting::NumPoints, value);
  // The event keeps the value as it was asked for; only the entry in spins is clamped.
  Record("point count " + std::to_string(value));
}

void TestHost::SetSpin(SpinSetting which, int value) {
  spins[which] = ClampToBox(which, value);
  Record(std::string(SpinBoxOf(which).name) + " " + std::to_string(value));
}

void TestHost::SetDrawMode(bool down) {
  drawMode = down;
  Record(down ? "draw mode down" : "draw mode up");
}

void TestHost::SetLabel(LabelId which, const std::string& text) { labels[which] = text; }

void TestHost::SetColorPanel(TColor colour) {
  panelSet = true;
  panelColour = colour;
}

void TestHost::ClearList(ListId which) {
  lists[which].clear();
  Record(std::string("clear ") + ListName(which));
}

void TestHost::AppendLine(ListId which, const std::string& line) { lists[which].push_back(line); }

void TestHost::AppendLines(ListId which, const std::vector<std::string>& lines) {
  auto& list = lists[which];
  list.insert(list.end(), lines.begin(), lines.end());
}

void TestHost::SetListText(ListId which, const std::string& text) {
  auto& list = lists[which];
  list.clear();
  for (const std::string_view line : SplitLines(text)) list.emplace_back(line);
}

void TestHost::ShowMessage(const std::string& text) {
  messages.push_back(text);
  Record("message " + text);
}

void TestHost::SetCursor(CursorKind cursor) {
  cursors.push_back(cursor);
  Record(std::string("cursor ") + CursorName(cursor));
}

void TestHost::PumpEvents() {
  ++pumps;
  Record("pump");
  // Runs after the count and the event, so the callback sees its own pump already recorded.
  if (onPump) onPump(pumps);
}

void TestHost::Repaint() {
  ++repaints;
  Record("repaint");
}

ViewState TestHost::CaptureView() {
  ViewState view;
  for (const LabelId id : kViewLabels) {
    const auto at = labels.find(id);
    if (at != labels.end()) view.labels[id] = at->second;
  }
  // Read without making entries: a test compares the maps.
  if (const auto at = lists.find(ListId::Vertices); at != lists.end()) view.vertices = at->second;
  if (const auto at = spins.find(SpinSetting::NumPoints); at != spins.end())
    view.pointCount = at->second;
  view.seedText = seedText;
  return view;
}

void TestHost::RestoreView(const ViewState& view) {
  // Erased first, so a label that had no text at the capture has no entry after the restore
  // either.
  for (const LabelId id : kViewLabels) labels.erase(id);
  for (const auto& [id, text] : view.labels) labels[id] = text;
  lists[ListId::Vertices] = view.vertices;
  // Put back as captured, without ClampToBox.
  spins[SpinSetting::NumPoints] = view.pointCount;
  seedText = view.seedText;
  Record("restore view");
}

}  // namespace pelorin::testing
