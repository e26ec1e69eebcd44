#pragma once
// The program's one window. It owns the commands (Program), reads its
// controls for them and forwards every user event to one of them; all
// command logic lives in actions/.

#include <QElapsedTimer>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "actions/ActionHost.h"
#include "actions/Commands.h"
#include "actions/Program.h"
#include "ui/Keys.h"
#include "ui/Layout.h"
#include "ui/workbench/Workbench.h"

class QAbstractButton;
class QApplication;
class QCheckBox;
class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFileDialog;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMimeData;
class QMouseEvent;
class QProgressDialog;
class QPushButton;
class QStyle;
class QToolButton;

namespace pelorin {

class TImageArea;
class TLabel;
class TMemo;
class TSpinEdit;

inline constexpr const char* kAppTitle = "Pelorin for Tavrosk";

// The window font narrowed, when its face is wider than the MS Sans Serif
// the layout table was measured with, until every caption fits the room the
// layout gives it.
QFont FitCaptionsToRectangles(QFont font);

// Application name and display name: the title every box shows.
void InitApplication(QApplication& app);

class TfrmMain : public QWidget, public ActionHost {
  Q_OBJECT

 public:
  // The client area the layout table is laid out in (ui/Layout.h), the
  // window's starting and smallest, and the outer size it makes with
  // a classic 8-pixel border and a 31-pixel caption.
  static constexpr int kClientWidth = layout::kClientWidth;
  static constexpr int kClientHeight = layout::kClientHeight;
  static constexpr QSize kOuterSize{843, 773};

  // outputs: where outputs are written and points.txt is read (the
  // executable's folder, found at start-up; ExecutableFolder in io/).
  explicit TfrmMain(OutputFolder outputs, QWidget* parent = nullptr);
  // The same for a folder given as text (tests and tools), in the file
  // system's encoding.
  explicit TfrmMain(const QString& outputDir, QWidget* parent = nullptr);
  ~TfrmMain() override;

  Program& program() { return program_; }
  CursorKind CurrentCursor() const { return cursor_; }
  // Pumps made by commands so far, and those of them that let the window
  // process its events (at most about one a millisecond; the others only
  // read the clock). An optional hook runs at each of the latter, just
  // before the events are processed: where a user's click could arrive.
  int PumpCount() const { return pumpCount_; }
  int EventPumpCount() const { return eventPumpCount_; }
  void SetPumpHook(std::function<void()> hook) { pumpHook_ = std::move(hook); }

  // How the file dialogs (Open, Save as) are answered: by default the
  // dialog is shown and the user's choice taken; a test may answer it
  // itself. An empty url means cancelled; nameFilter is the filter chosen.
  struct FileChoice {
    QUrl url;
    QString nameFilter;
  };
  using FileChooser = std::function<FileChoice(QFileDialog& dialog)>;
  void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

  // ActionHost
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
  bool ShowProgress(const std::string& what, long long done, long long total) override;
  void EndProgress() override;
  void Repaint() override;
  ViewState CaptureView() override;
  void RestoreView(const ViewState& view) override;

  // Every line of a list, after bringing its widget up to date (TMemo::Flush).
  std::vector<std::string> ListLines(ListId which);

  // The button of the command of that name (actions/Commands.h); null for none.
  QPushButton* CommandButton(std::string_view commandName) const;

  // The control of that name (ui/Layout.cpp, or a command button named in
  // the command table), of that type; throws std::invalid_argument for
  // none. Tests and tools reach the controls through it.
  template <class T>
  T* Control(std::string_view name) const;

 public:
  // Every command button's click: its command (Program::Run).
  void CommandClick(const Command& command);

 public slots:
  void cmdInitFromFileClick();
  void cmdInitRandomClick();
  void cmdResetDrawClick();
  void cmdSTOPClick();
  void cmdSmartDecimationClick();
  void cmdDouglasPeuckerClick();
  void cmdSmoothFIRClick();
  void cmdSmoothFFTClick();
  void chkRandomizeClick();
  void btnDrawModeClick();
  void btnClearClick();
  // The overlay of the last run's judgement on the image area, on or off.
  void btnOverlayClick();
  void imgDrawMouseMove(QMouseEvent* event);
  void imgDrawMouseUp(QMouseEvent* event);
  // The button's context menu: "Open points file or picture...".
  void cmdInitFromFileContextPopup(const QPoint& at);
  // The window's own requests, bound to the keys of ui/Keys.h.
  // Open: a file dialog, then the choice loads as a dropped file does.
  void FormOpenFile();
  // Save as: a file dialog, then the current result in the chosen format.
  void FormSaveResult();
  void FormUndo();
  void FormRedo();
  // Shows a confirmation in the status line, and in the workbench's.
  void Confirm(const std::string& text);
  // A catalogue algorithm run as a press (Program::RunAlgorithm); a refusal
  // or failure is shown in the error box.
  void RunAlgorithm(std::string_view name, double parameter);
  // Opens the workbench window, or brings it to the front (Ctrl+E, btnWorkbench).
  void FormOpenWorkbench();
  // The workbench, once opened; null before.
  workbench::TfrmWorkbench* Workbench() const { return workbench_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The window's handles on its controls, by their names. The command
  // buttons come from the command table; these are the ones the window
  // knows by name.
  QPushButton* cmdInitFromFile = nullptr;
  QPushButton* cmdInitRandom = nullptr;
  QPushButton* cmdResetDraw = nullptr;
  QPushButton* cmdSTOP = nullptr;
  QPushButton* cmdSmartDecimation = nullptr;
  QPushButton* cmdDouglasPeucker = nullptr;
  QPushButton* cmdSmoothFIR = nullptr;
  QPushButton* cmdSmoothFFT = nullptr;
  TSpinEdit* seNumPoints = nullptr;
  QLineEdit* txtRandSeed = nullptr;
  QCheckBox* chkRandomize = nullptr;
  TSpinEdit* seBLRadius = nullptr;
  TSpinEdit* seRndRange = nullptr;
  QToolButton* btnDrawMode = nullptr;
  QToolButton* btnClear = nullptr;
  QFrame* panelCurColor = nullptr;
  QCheckBox* chkHoldOn = nullptr;
  TSpinEdit* seKernelParam = nullptr;
  QCheckBox* chkAutoMode = nullptr;
  QCheckBox* chkSafeLimit = nullptr;
  TSpinEdit* seSafePercent = nullptr;
  TSpinEdit* seFilterThresh = nullptr;
  QCheckBox* chkVertices = nullptr;
  QCheckBox* chkClosedCurve = nullptr;
  QCheckBox* chkRndColors = nullptr;
  QToolButton* btnDebug = nullptr;
  QToolButton* btnOverlay = nullptr;
  QToolButton* btnWorkbench = nullptr;
  TImageArea* imgDraw = nullptr;
  TMemo* memoDebug = nullptr;
  TMemo* memoPoints = nullptr;
  TMemo* memoVertices = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* labelCurColor = nullptr;
  QLabel* lblInfo1 = nullptr;
  QLabel* lblInfo2 = nullptr;
  QLabel* lblInfo3 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QFrame* Bevel1 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* lblInfo4 = nullptr;
  QLabel* lblDataSet = nullptr;
  QLabel* lblMeasures = nullptr;
  QLabel* lblStatus = nullptr;

  // The command buttons the window knows by name, with their handlers.
  struct NamedButton;
  static const NamedButton* NamedButtonOf(std::string_view command);
  // The command buttons from the command table, then the layout table's
  // controls, in their order.
  void CreateControls();
  void CreateCommandButton(const Command& command);
  void CreateControl(const layout::Control& row, QStyle* checkStyle);
  // The control of that name, of that type; null for none.
  template <class T>
  T* Find(std::string_view name) const;
  // Sizes a label to its text within its room, wrapping a text too wide for
  // it; then places and sizes the labels that follow it. True when the
  // bottom edge of one of them moved (the minimum size may change).
  bool FitLabel(LabelId which);
  bool FitLabel(TLabel* label, const layout::Control& row);
  // A follower's corner: right of its label's last row, or below it.
  QPoint FollowerCorner(const TLabel* label, const layout::Control& row) const;
  // Every label the commands write, and the window's minimum size.
  void FitLabels();
  void FitMinimumSize();
  void FormCreate();
  // Esc stops the running command.
  void FormKeyPress(Qt::Key key);
  // A key of the key table: acts and returns true; false for any other key
  // and for a key an edit box with the focus keeps.
  bool FormKeyDown(const QKeyEvent& key);
  void DoKey(KeyAction action);
  // Shows the dialog through the chooser; the choice's path as bytes
  // (empty when cancelled), a bare name taken as in the dialog's folder.
  std::string ChooseFile(QFileDialog& dialog, QString* nameFilter);
  // Where Open and Save as start: the folder of the last file opened,
  // dropped or saved, else the program's folder (or home, DialogFolder).
  QString StartFolder() const;
  void FormClose();
  // The first local file of a drop goes to InitFromFile.
  void FormDropFiles(const QMimeData* mime);
  // Loads the file through body; a points file read is confirmed with its
  // count of lines read as points.
  void LoadAndConfirm(const std::function<void()>& body);

  // Runs one handler's command: a platform failure ends it and is shown in
  // the error box; afterwards the log and the image area are brought up to date.
  void Run(const std::function<void()>& command);
  void ShowError(const std::string& text);
  // Copies buffered log lines into the widgets and repaints what the
  // commands drew; force: now, rather than at the next frame.
  void SyncView(bool force);
  void CollectDirty();
  // Asks the image area to repaint what has changed since the last blit.
  void BlitPending();
  TSpinEdit* Spin(SpinSetting which) const { return spins_[static_cast<size_t>(which)]; }
  TMemo* Memo(ListId which) const { return memos_.at(which); }
  QLabel* Label(LabelId which) const;

  Program program_;
  // Every control made from a table, by its name, with its row (null for a
  // command button).
  struct Made {
    std::string_view name;
    QWidget* widget;
    const layout::Control* row;
  };
  std::vector<Made> made_;
  // The controls behind each setting, label and list the commands name.
  std::array<TSpinEdit*, std::size(kSpinBoxes)> spins_{};
  std::array<QAbstractButton*, std::size(kCheckBoxes)> checks_{};
  struct LabelSlot {
    TLabel* widget = nullptr;
    const layout::Control* row = nullptr;
  };
  std::map<LabelId, LabelSlot> labels_;
  std::map<ListId, TMemo*> memos_;
  CursorKind cursor_ = CursorKind::Default;
  int pumpCount_ = 0;
  int eventPumpCount_ = 0;
  int runDepth_ = 0;
  std::function<void()> pumpHook_;
  FileChooser chooser_;
  // The folder of the last file opened, dropped or saved, as bytes.
  std::string lastFolder_;
  QRect pendingDirty_;
  QSize shownSize_;
  // The judgement the overlay shows (RunJudge::Generation).
  uint64_t overlayShown_ = 0;
  // The progress box of a long request, shown once it has run a second.
  std::unique_ptr<QProgressDialog> progress_;
  QElapsedTimer progressSince_;
  QElapsedTimer sinceView_;    // since the last copy of the logs and repaint
  QElapsedTimer sinceEvents_;  // since a pump last processed events
  // Made at its first opening; closed with the window.
  std::unique_ptr<workbench::TfrmWorkbench> workbench_;
};

template <class T>
T* TfrmMain::Find(std::string_view name) const {
  for (const Made& m : made_) {
    if (m.name == name) return qobject_cast<T*>(m.widget);
  }
  return nullptr;
}

template <class T>
T* TfrmMain::Control(std::string_view name) const {
  T* control = Find<T>(name);
  if (control == nullptr)
    throw std::invalid_argument("the window has no control named " + std::string(name) +
                                " of that kind");
  return control;
}

}  // namespace pelorin
