/*
 * Mirrors the main form's program in a window of its own and sends commands back to that form. A
 * timer calls Sync, which hashes the program's state and, when the hash has changed, asks the
 * worker for a new preview and redraws. RebuildCurves is where the drawing comes together: it
 * reads the last preview answer in shown_, the last judged run and the selected rows, and the
 * worker's answers arrive as signals that end in it. Menu entries come from one table and go
 * through Do. Sync, RequestPreview and StartSweep leave the workspace alone while the program is
 * busy or closing.
 */
#include "ui/workbench/Workbench.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include "actions/Commands.h"
#include "actions/KeptJudgement.h"
#include "actions/RunJudge.h"
#include "actions/Settings.h"
#include "core/PreviewRun.h"
#include "ui/uMain.h"

namespace pelorin::workbench {

namespace {

QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// How often the window looks for a changed program state: fast enough to
// follow a press, cheap (a hash of the current polyline).
constexpr int kPollMs = 100;

const QColor kInputColour{150, 150, 150};
const QColor kResultColour{0, 90, 255};
const QColor kPreviewColour{230, 110, 0};

// Whether the box of that command takes the value as it is: then Apply is
// a press of the main window's button.
bool BoxTakes(const Command& command, double value) {
  // A whole number within the box's limits, both included, passes: with limits 1 and 100, 5 does,
  // while 2.5 and 101 do not. A command without a box takes no value this way.
  if (!command.parameterBox) return false;
  const SpinBox& box = SpinBoxOf(*command.parameterBox);
  return value == std::floor(value) && value >= box.min && value <= box.max;
}

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// Folds one value into the running hash. The result depends on the order of the calls, so the same
// points in another order count as a change.
uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

// Rows of one menu must stand together, because CreateMenus opens a new menu whenever the name
// changes: a File row after the Edit rows would make a second File menu.
std::span<const WorkbenchKey> WorkbenchKeys() {
  static constexpr WorkbenchKey kKeys[] = {
      {WorkbenchAction::Open, "File", "&Open points file or picture...", "Ctrl+O"},
      {WorkbenchAction::SaveResult, "File", "&Save result...", "Ctrl+S"},
      {WorkbenchAction::ExportTable, "File", "Export runs &table as CSV...", "Ctrl+Shift+T"},
      {WorkbenchAction::ExportPlot, "File", "Export sweep &plot (PNG, SVG, CSV)...",
       "Ctrl+Shift+P"},
      {WorkbenchAction::Undo, "Edit", "&Undo", "Ctrl+Z"},
      {WorkbenchAction::Redo, "Edit", "&Redo", "Ctrl+Shift+Z"},
      {WorkbenchAction::ZoomIn, "View", "Zoom &in", "+"},
      {WorkbenchAction::ZoomOut, "View", "Zoom &out", "-"},
      {WorkbenchAction::Fit, "View", "&Fit the curves", "F"},
      {WorkbenchAction::OneToOne, "View", "&1:1", "1"},
      {WorkbenchAction::Vertices, "View", "Mark &vertices", "V", true},
      {WorkbenchAction::Backdrop, "View", "&Backdrop picture", "B", true},
      {WorkbenchAction::Hausdorff, "View", "&Hausdorff segment", "H", true},
      {WorkbenchAction::Distances, "View", "&Colour the input by its distance to the result", "D",
       true, false},
      {WorkbenchAction::Keys, "Help", "&Keys", "F1"},
  };
  return kKeys;
}

// Built from the same table as the menus, so a changed shortcut shows up here by itself. The
// mnemonic sign and the dots are taken out: "&Save result..." is listed as "Save result".
QString KeysHelp() {
  QString text = "The workbench's keys:\n";
  for (const WorkbenchKey& k : WorkbenchKeys())
    text += "\n" + FromView(k.sequence) + "\t" + FromView(k.text).remove('&').remove("...");
  return text + "\n\nWheel: zoom at the cursor. Left drag: pan.";
}

TfrmWorkbench::TfrmWorkbench(TfrmMain& main, QWidget* parent) : QMainWindow(parent), main_(main) {
  setObjectName("frmWorkbench");
  setWindowTitle(kWorkbenchTitle);
  view_ = new CurveView(this);
  setCentralWidget(view_);
  zoomLabel_ = new QLabel(this);
  zoomLabel_->setObjectName("lblZoom");
  statusBar()->addPermanentWidget(zoomLabel_);
  CreateMenus();
  // Connected after zoomLabel_ is made, since ShowZoom writes to it.
  connect(view_, &CurveView::TransformChanged, this, &TfrmWorkbench::ShowZoom);
  panel_ = new PreviewPanel(this);
  lastRunLabel_ = new QLabel(this);
  lastRunLabel_->setObjectName("lblLastRun");
  lastRunLabel_->setWordWrap(true);
  lastRunLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* runDock = new QDockWidget("Last run", this);
  runDock->setObjectName("dockLastRun");
  // Closing is left out of the features, here and for the other docks: they can be moved and
  // floated, and no menu entry is needed to bring one back.
  runDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  runDock->setWidget(lastRunLabel_);
  addDockWidget(Qt::RightDockWidgetArea, runDock);
  runs_ = new RunsTable(this);
  auto* runsDock = new QDockWidget("Runs", this);
  runsDock->setObjectName("dockRuns");
  runsDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  runsDock->setWidget(runs_);
  addDockWidget(Qt::BottomDockWidgetArea, runsDock);
  // Selecting a row redraws at once; the selection is not part of the state that Sync compares.
  connect(runs_, &QTableWidget::itemSelectionChanged, this, &TfrmWorkbench::RebuildCurves);
  sweep_ = new SweepPanel(this);
  auto* sweepDock = new QDockWidget("Sweep", this);
  sweepDock->setObjectName("dockSweep");
  sweepDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  sweepDock->setWidget(sweep_);
  addDockWidget(Qt::BottomDockWidgetArea, sweepDock);
  // Puts the sweep into the same place as the runs table, as a tab; raise then brings the runs
  // table to the front.
  tabifyDockWidget(runsDock, sweepDock);
  runsDock->raise();
  connect(sweep_, &SweepPanel::RunRequested, this, &TfrmWorkbench::StartSweep);
  connect(sweep_, &SweepPanel::Message, this, &TfrmWorkbench::Confirm);
  connect(sweep_, &SweepPanel::PointChosen, this,
          [this](const SweepSeries* series, double parameter) {
            // Preview is switched on first so that the chosen point is shown, and the parameter
            // comes last, once the algorithm it belongs to is chosen.
            panel_->previewBox->setChecked(true);
            panel_->Choose(series->algorithm->name);
            panel_->SetParameter(parameter);
          });
  auto* dock = new QDockWidget("Live preview", this);
  dock->setObjectName("dockPreview");
  dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  dock->setWidget(panel_);
  addDockWidget(Qt::RightDockWidgetArea, dock);
  worker_ = new PreviewWorker(this);
  connect(worker_, &PreviewWorker::Answered, this, &TfrmWorkbench::PreviewAnswered);
  connect(worker_, &PreviewWorker::DistancesAnswered, this, [this](const DistanceAnswer& answer) {
    // The answer may belong to a run that is no longer the last one. It is stored all the same,
    // and ColouringFor checks whose it is before using it.
    lastRunDistances_ = answer;
    RebuildCurves();
  });
  // The Apply text is renewed whether or not the preview is on, because Apply works without a
  // preview.
  connect(panel_, &PreviewPanel::Changed, this, [this] {
    UpdateApplyState();
    RequestPreview();
  });
  connect(panel_, &PreviewPanel::ApplyClicked, this, &TfrmWorkbench::Apply);
  UpdateApplyState();
  resize(900, 700);
  poll_ = new QTimer(this);
  connect(poll_, &QTimer::timeout, this, &TfrmWorkbench::Sync);
  poll_->start(kPollMs);
  // The first look comes at the end because it reaches the view, the panel, the runs table, the
  // worker and the labels, which must exist by then. It also fills the window without waiting for
  // the timer.
  Sync();
}

void TfrmWorkbench::CreateMenus() {
  // Indexed by the enum's value, not by the row's position, so the table may be in any order. Each
  // value has to be below the number of rows, as the store below is not checked.
  actions_.assign(WorkbenchKeys().size(), nullptr);
  std::string_view menuName;
  QMenu* menu = nullptr;
  for (const WorkbenchKey& k : WorkbenchKeys()) {
    if (k.menu != menuName) {
      menuName = k.menu;
      menu = menuBar()->addMenu(FromView(k.menu));
    }
    QAction* a = menu->addAction(FromView(k.text));
    a->setShortcut(QKeySequence(FromView(k.sequence)));
    if (k.checkable) {
      a->setCheckable(true);
      // setChecked does not raise triggered, so the starting checks do not go through Do.
      a->setChecked(k.checked);
    }
    const WorkbenchAction action = k.action;
    connect(a, &QAction::triggered, this, [this, action] { Do(action); });
    actions_[static_cast<size_t>(action)] = a;
  }
}

QAction* TfrmWorkbench::Action(WorkbenchAction action) const {
  return actions_.at(static_cast<size_t>(action));
}

void TfrmWorkbench::Do(WorkbenchAction action) {
  switch (action) {
    case WorkbenchAction::Open:
      main_.FormOpenFile();
      break;
    case WorkbenchAction::SaveResult:
      main_.FormSaveResult();
      break;
    case WorkbenchAction::ExportTable: {
      const QString path =
          QFileDialog::getSaveFileName(this, "Export the runs table", QString(), "CSV (*.csv)");
      // An empty path means that the dialog was cancelled. ExportRuns takes bytes, so the name is
      // put into the file system's encoding; ExportRunsTable decodes it again for its message.
      if (!path.isEmpty()) ExportRunsTable(QFile::encodeName(path).toStdString());
      break;
    }
    case WorkbenchAction::ExportPlot: {
      const QString path = QFileDialog::getSaveFileName(this, "Export the sweep plot", QString(),
                                                        "PNG (*.png);;SVG (*.svg);;CSV (*.csv)");
      if (!path.isEmpty()) ExportPlot(path);
      break;
    }
    case WorkbenchAction::Undo:
      main_.FormUndo();
      break;
    case WorkbenchAction::Redo:
      main_.FormRedo();
      break;
    case WorkbenchAction::ZoomIn:
      // Zooming in doubles the scale and zooming out halves it, so one undoes the other.
      view_->ZoomBy(2);
      break;
    case WorkbenchAction::ZoomOut:
      view_->ZoomBy(0.5);
      break;
    case WorkbenchAction::Fit:
      view_->FitCurves();
      break;
    case WorkbenchAction::OneToOne:
      view_->ShowOneToOne();
      break;
    case WorkbenchAction::Vertices:
      // Qt flips the check before it raises triggered, so this reads the new state.
      view_->SetMarksVertices(Action(action)->isChecked());
      break;
    case WorkbenchAction::Backdrop:
      view_->SetShowsBackdrop(Action(action)->isChecked());
      break;
    case WorkbenchAction::Hausdorff:
      view_->SetShowsHausdorff(Action(action)->isChecked());
      break;
    case WorkbenchAction::Distances:
      colourByDistance_ = Action(action)->isChecked();
      // A preview shown without its distances is asked for again with them.
      if (colourByDistance_ && shown_ && panel_->PreviewOn() && shown_->inputDistances.empty())
        RequestPreview();
      RebuildCurves();
      break;
    case WorkbenchAction::Keys:
      QMessageBox::information(this, kWorkbenchTitle, KeysHelp());
      break;
  }
  // Shows the effect of an undo or an opened file right away instead of at the next tick.
  Sync();
}

// Covers what the drawing depends on: the judged runs, the points, the undo and redo levels, the
// picture's size and the closed setting. Anything new that should cause a redraw by itself has to
// be mixed in here.
uint64_t TfrmWorkbench::StateSignature() {
  Program& p = main_.program();
  const Workspace& ws = p.ws();
  uint64_t h = Mix(0, p.judge().Generation());
  h = Mix(h, static_cast<uint64_t>(ws.nCount));
  h = Mix(h, static_cast<uint64_t>(ws.nPoints));
  h = Mix(h, static_cast<uint64_t>(p.history().UndoLevels()));
  h = Mix(h, static_cast<uint64_t>(p.history().RedoLevels()));
  h = Mix(h, static_cast<uint64_t>(p.surface().Image().width()) << 32 |
                 static_cast<uint32_t>(p.surface().Image().height()));
  h = Mix(h, main_.ReadCheck(CheckSetting::ClosedCurve));
  h = Mix(h, p.judge().session.size());
  // nCount and the vector's size are separate, so the smaller one limits the loop and nothing is
  // read past the end.
  const int n = std::min<int>(ws.nCount, static_cast<int>(ws.pcur.size()));
  // Packs x into the upper 32 bits and y into the lower. The cast of y to unsigned matters for
  // negatives: (1, -1) becomes 0x00000001FFFFFFFF, whereas a sign-extended -1 would fill the upper
  // half and hide x.
  for (int i = 0; i < n; ++i)
    h = Mix(h, static_cast<uint64_t>(static_cast<uint32_t>(ws.pcur[i].x)) << 32 |
                   static_cast<uint32_t>(ws.pcur[i].y));
  return h;
}

void TfrmWorkbench::Sync() {
  Program& p = main_.program();
  // A running command changes the workspace as it goes: wait for its end.
  if (p.Busy() || p.Closing()) return;
  const uint64_t signature = StateSignature();
  // Until the first fit has been done, an unchanged state does not end the call, so a window that
  // had no width yet is tried again at each tick.
  if (signature == shownSignature_ && fittedOnce_) return;
  // Stored before RequestPreview, which copies it into requestedOn_.
  shownSignature_ = signature;
  // With the preview on, the answer comes later through PreviewAnswered; until then the redraw
  // below still shows the previous one.
  RequestPreview();
  RebuildCurves();
  // Fits once only, so later changes leave the user's zoom and position alone.
  if (!fittedOnce_ && view_->width() > 0) {
    view_->FitCurves();
    fittedOnce_ = true;
  }
}

// The first curves come from one of three sources, in this order: the live preview, the last
// judged run, or the bare polyline. Input goes in before result, because ColouringFor counts on
// those two places, and the selected runs follow.
void TfrmWorkbench::RebuildCurves() {
  Program& p = main_.program();
  const Workspace& ws = p.ws();
  view_->SetBackdrop(p.surface().Image());
  std::vector<ViewCurve> curves;
  std::optional<ViewSegment> segment;
  if (shown_ && panel_->PreviewOn()) {
    // Drawn from the points that the request carried, not from the workspace, so input and preview
    // belong together even if the program has moved on.
    const PreviewRequest& r = shown_->request;
    const Algorithm& a = *r.algorithm;
    curves.push_back({BuildDrawnCurve(r.items, DrawRuleFor(a, r.items, r.closed)), kInputColour,
                      "current polyline", false});
    if (shown_->error.empty()) {
      curves.push_back(
          {BuildDrawnCurve(shown_->run.result, DrawRuleFor(a, shown_->run.result, r.closed)),
           kPreviewColour, "preview: " + Q(a.name) + " " + QString::number(r.parameter), true});
      if (shown_->run.measures.hausdorff.defined) {
        const DirectedDistance& d = shown_->run.measures.hausdorff.Max();
        segment = ViewSegment{d.from, d.to};
      }
    }
  } else if (const RunJudgement* last = p.judge().Last()) {
    curves.push_back({last->input, kInputColour, "input of the last run", false});
    curves.push_back({last->result, kResultColour, "result", true});
    if (last->measures.hausdorff.defined) {
      const DirectedDistance& d = last->measures.hausdorff.Max();
      segment = ViewSegment{d.from, d.to};
    }
  } else if (ws.nCount > 0 && ws.pcur.size() >= static_cast<size_t>(ws.nCount)) {
    // The bare polyline closes back to its first point, which exists because nCount is above 0
    // here.
    const DrawRule rule{.honourSeparators = true,
                        .closed = main_.ReadCheck(CheckSetting::ClosedCurve),
                        .closeTarget = ws.pcur[0]};
    curves.push_back({BuildDrawnCurve(ws.pcur.data(), ws.nCount, rule), kResultColour,
                      "current polyline", true});
  }
  // Refreshed before the selection is read, so the table knows the same runs as the session that
  // the indexes below go into.
  runs_->Refresh(p.judge().session);
  // The selected runs over the rest, each in its swatch's colour.
  for (size_t i : runs_->SelectedRuns()) {
    const SessionRun& run = p.judge().session[i];
    // A run without a stored result has nothing to draw and is passed over.
    if (!run.result) continue;
    // Names count from 1 while indexes count from 0: session index 0 is shown as #1.
    curves.push_back({RebuildCurve(*run.result), RunColour(i),
                      QString("#%1 %2 %3")
                          .arg(i + 1)
                          .arg(QString::fromStdString(run.row.command))
                          .arg(run.row.parameterValue),
                      false});
  }
  // Worked out before SetCurves, since the curves are moved away there and the name of the
  // coloured one is still to be extended.
  std::optional<DistanceColouring> colouring = ColouringFor(curves);
  if (colouring) curves[colouring->curve].name += ", coloured by its distance to the result";
  view_->SetCurves(std::move(curves));
  view_->SetDistanceColouring(std::move(colouring));
  view_->SetHausdorff(segment);
  ShowZoom();
  if (const RunJudgement* last = p.judge().Last()) {
    // A run without an original is shown with 0 points.
    lastRunLabel_->setText("Against its input:\n" +
                           QString::fromStdString(MeasuresText(last->measures)) +
                           QString("\n\nAgainst the original (%1 points):\n")
                               .arg(last->original ? last->original->size() : 0) +
                           QString::fromStdString(MeasuresText(last->AgainstOriginal())));
  } else {
    lastRunLabel_->setText("No run since the last new input.");
  }
}

// Gives nothing when colouring is off, when there are fewer than two curves, or when the distances
// are not there yet; the input is then drawn in its plain colour.
std::optional<DistanceColouring> TfrmWorkbench::ColouringFor(const std::vector<ViewCurve>& curves) {
  if (!colourByDistance_ || curves.size() < 2) return std::nullopt;
  // Curves 0 and 1 are the input and the result shown (RebuildCurves).
  if (shown_ && panel_->PreviewOn()) {
    const RunMeasures& m = shown_->run.measures;
    if (!shown_->error.empty() || !m.hausdorff.defined || shown_->inputDistances.empty())
      return std::nullopt;
    // Uses the input-to-result distance and not the larger of both directions, because the input's
    // points are coloured and the other direction says nothing about them.
    return DistanceColouring{0, shown_->inputDistances, m.hausdorff.inputToResult.value};
  }
  const std::shared_ptr<const RunJudgement>& last = main_.program().judge().Shared();
  if (!last || !last->measures.hausdorff.defined) return std::nullopt;
  // Compares the run objects themselves, so distances computed for an earlier run are not put on a
  // newer one with similar points.
  if (lastRunDistances_ && lastRunDistances_->run == last)
    return DistanceColouring{0, lastRunDistances_->inputDistances,
                             last->measures.hausdorff.inputToResult.value};
  // Asked for once per run, although each redraw comes through here. The answer's signal redraws,
  // and the test above then succeeds.
  if (distancesAskedFor_ != last) {
    distancesAskedFor_ = last;
    worker_->RequestDistances(last);
  }
  return std::nullopt;
}

void TfrmWorkbench::ShowZoom() {
  // Scale 1 reads as 100.0 %, and the smallest scale, 1/64, as 1.6 %.
  zoomLabel_->setText(QString("zoom %1 %").arg(view_->Transform().scale * 100, 0, 'f', 1));
}

void TfrmWorkbench::RequestPreview() {
  if (!panel_ || !panel_->PreviewOn()) {
    // With the preview off the old answer is dropped, so RebuildCurves falls back to the last run
    // or the bare polyline.
    shown_.reset();
    RebuildCurves();
    return;
  }
  Program& p = main_.program();
  if (p.Busy() || p.Closing()) return;
  const Workspace& ws = p.ws();
  // The first nCount entries are copied below, so the vector has to hold at least that many.
  if (ws.nCount <= 0 || ws.pcur.size() < static_cast<size_t>(ws.nCount)) return;
  PreviewRequest r;
  r.id = nextRequest_++;
  r.algorithm = &panel_->Chosen();
  // The request gets its own copy, because the program may change the workspace while the worker
  // computes.
  r.items.assign(ws.pcur.begin(), ws.pcur.begin() + ws.nCount);
  r.parameter = panel_->Parameter();
  r.closed = main_.ReadCheck(CheckSetting::ClosedCurve);
  r.distances = colourByDistance_;
  requestedOn_ = shownSignature_;
  worker_->Request(std::move(r));
}

void TfrmWorkbench::PreviewAnswered(const PreviewAnswer& answer) {
  // Kept even when it holds an error: RebuildCurves then draws the input alone. An answer can also
  // arrive after the preview was switched off, so code that reads shown_ tests PreviewOn as well.
  shown_ = answer;
  const PreviewRequest& r = answer.request;
  QString text;
  if (!answer.error.empty()) {
    text = "Cannot preview: " + QString::fromStdString(answer.error);
  } else {
    text = QString("%1 points in, %2 out; %3 ms\n")
               .arg(r.items.size())
               .arg(answer.run.result.size())
               .arg(answer.milliseconds, 0, 'f', 1) +
           QString::fromStdString(MeasuresText(answer.run.measures));
    // The figures may then differ slightly from those of the real command, so the text says how
    // they were made.
    if (PreviewUsesFastPath(*r.algorithm))
      text += "\n(previewed through the fast transform; the command sums exactly)";
  }
  panel_->SetMeasures(text);
  RebuildCurves();
}

// Apply stays enabled in both cases; only the tip changes with the way the value is taken.
void TfrmWorkbench::UpdateApplyState() {
  const Algorithm& a = panel_->Chosen();
  const Command& command = CommandNamed(a.name);
  const double value = panel_->Parameter();
  QString tip;
  if (BoxTakes(command, value)) {
    tip = "Sets " + Q(SpinBoxOf(*command.parameterBox).name) + " to " + QString::number(value) +
          " and runs " + Q(a.name) + " as a press of its button.";
    if (a.name == "SmartDecimation" && main_.ReadCheck(CheckSetting::AutoMode))
      tip += " chkAutoMode is checked: the command repeats until its limit, as a press does.";
  } else {
    // 17 digits identify a double exactly, so the tip shows what will really be run: 0.1 appears
    // as 0.10000000000000001.
    tip = "Runs " + Q(a.name) + " with " + Q(a.parameter.name) + " " +
          QString::number(value, 'g', 17) +
          " as a press: an undo level, vertices.txt, its snapshot and a runs.csv row with the "
          "exact value.";
  }
  panel_->SetApplyState(true, tip);
}

void TfrmWorkbench::Apply() {
  main_.RunAlgorithm(panel_->Chosen().name, panel_->Parameter());
  // Shows the result at once instead of at the next tick; if the program is still busy, Sync
  // returns and the timer picks it up later.
  Sync();
}

void TfrmWorkbench::StartSweep() {
  Program& p = main_.program();
  if (p.Busy() || p.Closing()) return;
  const Workspace& ws = p.ws();
  if (ws.nCount <= 0 || ws.pcur.size() < static_cast<size_t>(ws.nCount)) return;
  // The sweep gets a copy of the first nCount points, so commands run meanwhile do not affect it.
  sweep_->Start({ws.pcur.begin(), ws.pcur.begin() + ws.nCount},
                main_.ReadCheck(CheckSetting::ClosedCurve));
}

bool TfrmWorkbench::ExportPlot(const QString& path) {
  // The ending decides the format, in upper or lower case: "plot.SVG" is written as SVG. Any other
  // name, also one without an ending, is written as PNG and keeps its name.
  const QString lower = path.toLower();
  const bool ok = lower.endsWith(".svg")   ? sweep_->ExportSvg(path)
                  : lower.endsWith(".csv") ? sweep_->ExportCsv(path)
                                           : sweep_->ExportPng(path);
  Confirm(ok ? "Sweep plot exported to " + path : "Cannot write file \"" + path + "\"");
  return ok;
}

// ExportRuns reports failure by throwing. The exception stops here and becomes a status message
// and false, so it does not travel through Qt's event loop.
bool TfrmWorkbench::ExportRunsTable(const std::string& path) {
  try {
    ExportRuns(main_.program().judge().session, path);
  } catch (const std::exception& e) {
    Confirm(QString::fromStdString(e.what()));
    return false;
  }
  Confirm(QString("Runs table exported: %1 runs to %2")
              .arg(main_.program().judge().session.size())
              .arg(QFile::decodeName(path.c_str())));
  return true;
}

// The text stays for 10 seconds unless another message replaces it; the sweep's messages come here
// too.
void TfrmWorkbench::Confirm(const QString& text) { statusBar()->showMessage(text, 10000); }

}  // namespace pelorin::workbench
