#pragma once
// The workbench: a second top-level window over the main window's program
// state. It shows the current input and result up close (CurveView); its
// menus reach the main window's open, save, undo and redo. It changes the
// program only through the main window's own requests.

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ui/workbench/CurveView.h"
#include "ui/workbench/PreviewPanel.h"
#include "ui/workbench/PreviewWorker.h"
#include "ui/workbench/RunsTable.h"
#include "ui/workbench/SweepPanel.h"

class QAction;
class QLabel;
class QTimer;

namespace pelorin {

class TfrmMain;

namespace workbench {

inline constexpr const char* kWorkbenchTitle = "Pelorin for Tavrosk - Workbench";

// The workbench's menu commands with a key: the menus and the help list
// are made from this table.
enum class WorkbenchAction {
  Open,
  SaveResult,
  ExportTable,
  ExportPlot,
  Undo,
  Redo,
  ZoomIn,
  ZoomOut,
  Fit,
  OneToOne,
  Vertices,
  Backdrop,
  Hausdorff,
  Distances,
  Keys,
};
struct WorkbenchKey {
  WorkbenchAction action;
  std::string_view menu;  // "File", "Edit", "View", "Help"
  std::string_view text;  // the menu item
  std::string_view sequence;
  bool checkable = false;
  bool checked = true;  // a checkable item's start
};
std::span<const WorkbenchKey> WorkbenchKeys();
// Help > Keys: every key of the table with its menu item, then the mouse's.
QString KeysHelp();

class TfrmWorkbench : public QMainWindow {
  Q_OBJECT

 public:
  explicit TfrmWorkbench(TfrmMain& main, QWidget* parent = nullptr);

  CurveView* View() const { return view_; }
  PreviewPanel* Preview() const { return panel_; }
  // The last run's measures, against its input and against the original.
  QLabel* LastRunLabel() const { return lastRunLabel_; }
  PreviewWorker* Worker() const { return worker_; }
  // The preview shown (its request and result), if any.
  const std::optional<PreviewAnswer>& ShownPreview() const { return shown_; }
  RunsTable* Runs() const { return runs_; }
  // Writes the runs table as CSV (runs.csv's columns); false, with the
  // reason in the status bar, when it cannot.
  bool ExportRunsTable(const std::string& path);
  SweepPanel* SweepPlot() const { return sweep_; }
  // Starts a sweep of the checked algorithms on the current polyline.
  void StartSweep();
  // Writes the plot by the path's extension: .png, .svg or .csv.
  bool ExportPlot(const QString& path);
  // Applies the previewed choice as a run of the main window.
  void Apply();
  // The menu item of that action.
  QAction* Action(WorkbenchAction action) const;
  // Reads the program state again now (normally a timer notices changes).
  void Sync();
  // Shows a confirmation in the status bar.
  void Confirm(const QString& text);

 private:
  void CreateMenus();
  void Do(WorkbenchAction action);
  // What the view shows of the program: the last run's input and result,
  // or the current polyline alone.
  void RebuildCurves();
  uint64_t StateSignature();
  void ShowZoom();
  // Asks for a preview of the panel's choice on the current polyline.
  void RequestPreview();
  void PreviewAnswered(const PreviewAnswer& answer);
  // The colouring of the input by its distance to the result shown, when
  // View's switch is on and the distances are in; otherwise asks the
  // worker for them.
  std::optional<DistanceColouring> ColouringFor(const std::vector<ViewCurve>& curves);
  // Whether Apply can run the choice, and why not.
  void UpdateApplyState();

  TfrmMain& main_;
  CurveView* view_ = nullptr;
  QLabel* zoomLabel_ = nullptr;
  QLabel* lastRunLabel_ = nullptr;
  QTimer* poll_ = nullptr;
  std::vector<QAction*> actions_;
  PreviewPanel* panel_ = nullptr;
  RunsTable* runs_ = nullptr;
  SweepPanel* sweep_ = nullptr;
  PreviewWorker* worker_ = nullptr;
  uint64_t nextRequest_ = 1;
  // The signature of the state the last request was made on.
  uint64_t requestedOn_ = 0;
  std::optional<PreviewAnswer> shown_;
  uint64_t shownSignature_ = 0;
  bool fittedOnce_ = false;
  bool colourByDistance_ = false;
  // The last run's distances, and the run last asked for.
  std::optional<DistanceAnswer> lastRunDistances_;
  std::shared_ptr<const RunJudgement> distancesAskedFor_;
};

}  // namespace workbench
}  // namespace pelorin
