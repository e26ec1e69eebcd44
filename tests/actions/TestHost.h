#pragma once
// A window stand-in for the commands: scripted settings, a hook on every
// pump, and a record of everything the commands showed. It comes with a
// fresh temporary directory, removed with the host, that tests give the
// program as its output folder.

#include <array>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "actions/ActionHost.h"
#include "actions/Commands.h"
#include "tests/support/TempDir.h"

namespace pelorin {
// A command in a test's name or failure: by its name.
inline void PrintTo(const Command* command, std::ostream* os) { *os << command->name; }
}  // namespace pelorin

namespace pelorin::testing {

class TestHost : public ActionHost {
 public:
  TestHost();
  ~TestHost() override;
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // ----- scripted settings (the window's defaults to start with)
  std::map<SpinSetting, int> spins;
  std::map<CheckSetting, bool> checks;
  std::string seedText{kSeedTextAtStart};
  // Called during every pump with its 1-based number (counted over the host's life).
  std::function<void(int pump)> onPump;
  // Off: events are not recorded (a benchmark's long runs).
  bool recordEvents = true;

  // ----- what the commands did
  std::map<LabelId, std::string> labels;
  std::map<ListId, std::vector<std::string>> lists;
  std::vector<std::string> messages;
  std::vector<CursorKind> cursors;  // every cursor set, in order
  // One entry per call of interest, in order: "cursor busy", "pump",
  // "repaint", "message <text>", "clear <list>", "point count <n>", ...
  std::vector<std::string> events;
  int pumps = 0;
  int repaints = 0;
  // The settings read (since the last ClearRecord).
  std::set<SpinSetting> SpinsRead() const;
  std::set<CheckSetting> ChecksRead() const;
  bool seedTextRead = false;
  bool drawMode = false;
  bool panelSet = false;
  TColor panelColour = 0;

  // The directory made for this host.
  const std::string& TempDir() const { return tempDir_.Root(); }
  // The file name joined to the temporary directory.
  std::string PathOf(const std::string& name) const;
  CursorKind Cursor() const { return cursors.empty() ? CursorKind::Default : cursors.back(); }
  const std::vector<std::string>& Lines(ListId which) { return lists[which]; }
  // Forgets what was recorded (settings stay).
  void ClearRecord();

  // ----- ActionHost
  int ReadSpin(SpinSetting which) override;
  bool ReadCheck(CheckSetting which) override;
  std::string SeedText() override;
  void SetSeedText(const std::string& text) override;
  void SetPointCount(int value) override;
  void SetSpin(SpinSetting which, int value) override;
  void SetDrawMode(bool down) override;
  void SetLabel(LabelId which, const std::string& text) override;
  void SetColorPanel(TColor colour) override;
  void ClearList(ListId which) override;
  void AppendLine(ListId which, const std::string& line) override;
  void AppendLines(ListId which, const std::vector<std::string>& lines) override;
  void SetListText(ListId which, const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  void SetCursor(CursorKind cursor) override;
  void PumpEvents() override;
  void Repaint() override;
  // The labels it has been given, the vertices list, the point count and
  // the seed text; neither counts as a read.
  ViewState CaptureView() override;
  void RestoreView(const ViewState& view) override;

 private:
  void Record(std::string event);

  // Flags rather than sets: the renderer asks for check boxes at every point.
  std::array<bool, std::size(kSpinBoxes)> spinRead_{};
  std::array<bool, std::size(kCheckBoxes)> checkRead_{};

  test_support::TempDir tempDir_{"pelorin-actions"};
};

const char* ListName(ListId which);
const char* CursorName(CursorKind cursor);

}  // namespace pelorin::testing
