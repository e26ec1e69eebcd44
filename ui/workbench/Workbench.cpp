#include "ui/workbench/Workbench.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include "actions/Settings.h"
#include "ui/uMain.h"

namespace pelorin::workbench {

namespace {

// How often the window looks for a changed program state: fast enough to
// follow a press, cheap (a hash of the current polyline).
constexpr int kPollMs = 100;

const QColor kInputColour{150, 150, 150};
const QColor kResultColour{0, 90, 255};

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

std::span<const WorkbenchKey> WorkbenchKeys() {
  static constexpr WorkbenchKey kKeys[] = {
      {WorkbenchAction::Open, "File", "&Open points file or picture...", "Ctrl+O"},
      {WorkbenchAction::SaveResult, "File", "&Save result...", "Ctrl+S"},
      {WorkbenchAction::Undo, "Edit", "&Undo", "Ctrl+Z"},
      {WorkbenchAction::Redo, "Edit", "&Redo", "Ctrl+Shift+Z"},
      {WorkbenchAction::ZoomIn, "View", "Zoom &in", "+"},
      {WorkbenchAction::ZoomOut, "View", "Zoom &out", "-"},
      {WorkbenchAction::Fit, "View", "&Fit the curves", "F"},
      {WorkbenchAction::OneToOne, "View", "&1:1", "1"},
      {WorkbenchAction::Vertices, "View", "Mark &vertices", "V", true},
      {WorkbenchAction::Backdrop, "View", "&Backdrop picture", "B", true},
      {WorkbenchAction::Hausdorff, "View", "&Hausdorff segment", "H", true},
      {WorkbenchAction::Keys, "Help", "&Keys", "F1"},
  };
  return kKeys;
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
  connect(view_, &CurveView::TransformChanged, this, &TfrmWorkbench::ShowZoom);
  resize(900, 700);
  poll_ = new QTimer(this);
  connect(poll_, &QTimer::timeout, this, &TfrmWorkbench::Sync);
  poll_->start(kPollMs);
  Sync();
}

void TfrmWorkbench::CreateMenus() {
  actions_.assign(WorkbenchKeys().size(), nullptr);
  std::string_view menuName;
  QMenu* menu = nullptr;
  for (const WorkbenchKey& k : WorkbenchKeys()) {
    if (k.menu != menuName) {
      menuName = k.menu;
      menu = menuBar()->addMenu(QString::fromUtf8(k.menu.data(), k.menu.size()));
    }
    QAction* a = menu->addAction(QString::fromUtf8(k.text.data(), k.text.size()));
    a->setShortcut(QKeySequence(QString::fromUtf8(k.sequence.data(), k.sequence.size())));
    if (k.checkable) {
      a->setCheckable(true);
      a->setChecked(true);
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
    case WorkbenchAction::Undo:
      main_.FormUndo();
      break;
    case WorkbenchAction::Redo:
      main_.FormRedo();
      break;
    case WorkbenchAction::ZoomIn:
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
      view_->SetMarksVertices(Action(action)->isChecked());
      break;
    case WorkbenchAction::Backdrop:
      view_->SetShowsBackdrop(Action(action)->isChecked());
      break;
    case WorkbenchAction::Hausdorff:
      view_->SetShowsHausdorff(Action(action)->isChecked());
      break;
    case WorkbenchAction::Keys: {
      QString text = "The workbench's keys:\n";
      for (const WorkbenchKey& k : WorkbenchKeys())
        text += "\n" + QString::fromUtf8(k.sequence.data(), k.sequence.size()) + "\t" +
                QString::fromUtf8(k.text.data(), k.text.size()).remove('&').remove("...");
      text += "\n\nWheel: zoom at the cursor. Left drag: pan.";
      QMessageBox::information(this, kWorkbenchTitle, text);
      break;
    }
  }
  Sync();
}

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
  const int n = std::min<int>(ws.nCount, static_cast<int>(ws.pcur.size()));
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
  if (signature == shownSignature_ && fittedOnce_) return;
  shownSignature_ = signature;
  RebuildCurves();
  if (!fittedOnce_ && view_->width() > 0) {
    view_->FitCurves();
    fittedOnce_ = true;
  }
}

void TfrmWorkbench::RebuildCurves() {
  Program& p = main_.program();
  const Workspace& ws = p.ws();
  view_->SetBackdrop(p.surface().Image());
  std::vector<ViewCurve> curves;
  std::optional<ViewSegment> segment;
  if (const RunJudgement* last = p.judge().Last()) {
    curves.push_back({last->input, kInputColour, "input of the last run", false});
    curves.push_back({last->result, kResultColour, "result", true});
    if (last->measures.hausdorff.defined) {
      const DirectedDistance& d = last->measures.hausdorff.Max();
      segment = ViewSegment{d.from, d.to};
    }
  } else if (ws.nCount > 0 && ws.pcur.size() >= static_cast<size_t>(ws.nCount)) {
    const DrawRule rule{.honourSeparators = true,
                        .closed = main_.ReadCheck(CheckSetting::ClosedCurve),
                        .closeTarget = ws.pcur[0]};
    curves.push_back({BuildDrawnCurve(ws.pcur.data(), ws.nCount, rule), kResultColour,
                      "current polyline", true});
  }
  view_->SetCurves(std::move(curves));
  view_->SetHausdorff(segment);
  ShowZoom();
}

void TfrmWorkbench::ShowZoom() {
  zoomLabel_->setText(QString("zoom %1 %").arg(view_->Transform().scale * 100, 0, 'f', 1));
}

void TfrmWorkbench::Confirm(const QString& text) { statusBar()->showMessage(text, 10000); }

}  // namespace pelorin::workbench
