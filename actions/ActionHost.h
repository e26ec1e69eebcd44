#pragma once
// The one small interface through which commands reach the window. The main
// window implements it over its widgets; tests implement it with a recorder.

#include <map>
#include <string>
#include <vector>

#include "actions/Settings.h"
#include "core/Point.h"
#include "core/Color.h"

namespace pelorin {

// The labels commands write. Measures: how far the last run's result strays
// from its input (actions/RunJudge.h).
enum class LabelId { Info1, Info2, Info3, Info4, DataSet, CurColor, Measures };
// The multi-line texts commands write.
enum class ListId { Debug, Vertices, Points };
enum class CursorKind { Default, Busy, Cross };

// What the window shows of a command's result besides the workspace and the
// surface, as undo puts it back: the labels the commands write (the colour
// probe's aside), the vertices list and the two settings commands write.
struct ViewState {
  std::map<LabelId, std::string> labels;  // those of kViewLabels
  std::vector<std::string> vertices;      // the vertices list, line by line
  int pointCount = 0;                     // the point-count box
  std::string seedText;                   // the seed box
  friend bool operator==(const ViewState&, const ViewState&) = default;
};
// The labels a ViewState holds.
inline constexpr LabelId kViewLabels[] = {LabelId::Info1, LabelId::Info2,   LabelId::Info3,
                                          LabelId::Info4, LabelId::DataSet, LabelId::Measures};

class ActionHost {
 public:
  virtual ~ActionHost() = default;

  // Settings, read at the moment they are needed (nothing is cached).
  // A spin box reads as the integer in its text, or its minimum.
  virtual int ReadSpin(SpinSetting which) = 0;
  virtual bool ReadCheck(CheckSetting which) = 0;
  virtual std::string SeedText() = 0;

  // The only settings commands write.
  virtual void SetSeedText(const std::string& text) = 0;
  // The point-count box clamps the value to its range (kSpinBoxes).
  virtual void SetPointCount(int value) = 0;
  // Any spin box, clamped the same way: a caller's parameter put in the box
  // of the command it runs (Program::RunAlgorithm).
  virtual void SetSpin(SpinSetting which, int value) = 0;
  virtual void SetDrawMode(bool down) = 0;

  virtual void SetLabel(LabelId which, const std::string& text) = 0;
  virtual void SetColorPanel(TColor colour) = 0;

  virtual void ClearList(ListId which) = 0;
  virtual void AppendLine(ListId which, const std::string& line) = 0;
  // Appends many lines at once (a result of up to 32768 vertices); a window
  // may override it with one bulk update.
  virtual void AppendLines(ListId which, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) AppendLine(which, line);
  }
  // Replaces the whole text; its lines may end in CR LF, LF or CR.
  virtual void SetListText(ListId which, const std::string& text) = 0;

  // A modal box with an OK button; returns when it is closed.
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void SetCursor(CursorKind cursor) = 0;
  // Lets the window process pending input and paint events.
  virtual void PumpEvents() = 0;
  // How far a long request (a large picture saved) has come: done of total.
  // The window shows it, with a way to cancel, once the request has taken
  // more than a second; false once the user cancelled. EndProgress follows
  // the last call, however the request ends.
  virtual bool ShowProgress(const std::string& what, long long done, long long total) {
    (void)what;
    (void)done;
    (void)total;
    return true;
  }
  virtual void EndProgress() {}
  // Makes the image area repaint from the surface. Commands call it where a
  // repaint is due before a pump, and after every request that ran; the
  // window also repaints what changed when it pumps. Must not throw.
  virtual void Repaint() = 0;

  // For undo (actions/History.h). CaptureView reads what is shown without
  // counting as a read of a setting; RestoreView puts it back as it was.
  virtual ViewState CaptureView() = 0;
  virtual void RestoreView(const ViewState& view) = 0;
};

}  // namespace pelorin
