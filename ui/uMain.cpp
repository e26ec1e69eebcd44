#include "ui/uMain.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressDialog>  // the progress box the window owns
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <clocale>
#include <exception>
#include <new>

#include "actions/RunJudge.h"
#include "render/Colors.h"
#include "ui/Controls.h"
#include "ui/FilePaths.h"
#include "ui/ImageArea.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/workbench/Confirmations.h"
#include "ui/SpinEdit.h"
#include "ui/Tooltips.h"

namespace pelorin {

namespace {

QFont LayoutCaptionFont() {
  QFont font;
  // The layout table's boxes fit captions in MS Sans Serif 8 pt; where that
  // face is missing, a condensed one keeps the captions inside them.
  font.setFamilies(QStringList{"MS Sans Serif", "Microsoft Sans Serif", "DejaVu Sans Condensed",
                               "Liberation Sans Narrow", "Arial", "Liberation Sans",
                               "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

QFont LogFont() {
  QFont font;
  font.setFamilies(
      QStringList{"Courier New", "Liberation Mono", "Nimbus Mono PS", "DejaVu Sans Mono"});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSize(8);
  return font;
}

}  // namespace

void InitApplication(QApplication& app) {
  app.setApplicationName(kAppTitle);
  app.setApplicationDisplayName(kAppTitle);
}

TfrmMain::TfrmMain(const QString& outputDir, QWidget* parent)
    : TfrmMain(OutputFolder(QFile::encodeName(outputDir).toStdString()), parent) {}

TfrmMain::TfrmMain(OutputFolder outputs, QWidget* parent)
    : QWidget(parent), program_(*this, std::move(outputs)) {
  setObjectName("frmMain");
  setWindowTitle(kAppTitle);
  setFont(FitCaptionsToRectangles(LayoutCaptionFont()));
  // Sized first: the labels take their room from the client area.
  resize(kClientWidth, kClientHeight);
  CreateControls();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    const QPoint topLeft(avail.x() + std::max(0, (avail.width() - kOuterSize.width()) / 2),
                         avail.y() + std::max(0, (avail.height() - kOuterSize.height()) / 2));
    move(topLeft);
  }
  qApp->installEventFilter(this);
  FormCreate();
}

TfrmMain::~TfrmMain() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
  if (cursor_ != CursorKind::Default) QGuiApplication::restoreOverrideCursor();
}

// The command buttons the window knows by name, with their handlers. A
// command without a row here is wired to CommandClick directly.
struct TfrmMain::NamedButton {
  std::string_view command;
  QPushButton* TfrmMain::*member;
  void (TfrmMain::*click)();
};

const TfrmMain::NamedButton* TfrmMain::NamedButtonOf(std::string_view command) {
  static constexpr NamedButton kNamedButtons[] = {
      {"InitFromFile", &TfrmMain::cmdInitFromFile, &TfrmMain::cmdInitFromFileClick},
      {"InitRandom", &TfrmMain::cmdInitRandom, &TfrmMain::cmdInitRandomClick},
      {"ResetPoints", &TfrmMain::cmdResetDraw, &TfrmMain::cmdResetDrawClick},
      {"STOP", &TfrmMain::cmdSTOP, &TfrmMain::cmdSTOPClick},
      {"SmartDecimation", &TfrmMain::cmdSmartDecimation, &TfrmMain::cmdSmartDecimationClick},
      {"DouglasPeucker", &TfrmMain::cmdDouglasPeucker, &TfrmMain::cmdDouglasPeuckerClick},
      {"SmoothFIR", &TfrmMain::cmdSmoothFIR, &TfrmMain::cmdSmoothFIRClick},
      {"SmoothFFT", &TfrmMain::cmdSmoothFFT, &TfrmMain::cmdSmoothFFTClick},
  };
  for (const NamedButton& b : kNamedButtons) {
    if (b.command == command) return &b;
  }
  return nullptr;
}

void TfrmMain::CreateControls() {
  for (const Command& command : Commands()) {
    if (command.HasButton()) CreateCommandButton(command);
  }
  QStyle* checkStyle = MakeCheckBoxStyle(this);
  for (const layout::Control& row : layout::Controls()) CreateControl(row, checkStyle);

  // The window's handles on its controls.
  seNumPoints = Control<TSpinEdit>("seNumPoints");
  txtRandSeed = Control<QLineEdit>("txtRandSeed");
  chkRandomize = Control<QCheckBox>("chkRandomize");
  seBLRadius = Control<TSpinEdit>("seBLRadius");
  seRndRange = Control<TSpinEdit>("seRndRange");
  btnDrawMode = Control<QToolButton>("btnDrawMode");
  btnClear = Control<QToolButton>("btnClear");
  panelCurColor = Control<QFrame>("panelCurColor");
  chkHoldOn = Control<QCheckBox>("chkHoldOn");
  seKernelParam = Control<TSpinEdit>("seKernelParam");
  chkAutoMode = Control<QCheckBox>("chkAutoMode");
  chkSafeLimit = Control<QCheckBox>("chkSafeLimit");
  seSafePercent = Control<TSpinEdit>("seSafePercent");
  seFilterThresh = Control<TSpinEdit>("seFilterThresh");
  chkVertices = Control<QCheckBox>("chkVertices");
  chkClosedCurve = Control<QCheckBox>("chkClosedCurve");
  chkRndColors = Control<QCheckBox>("chkRndColors");
  btnDebug = Control<QToolButton>("btnDebug");
  btnOverlay = Control<QToolButton>("btnOverlay");
  btnWorkbench = Control<QToolButton>("btnWorkbench");
  imgDraw = Control<TImageArea>("imgDraw");
  memoDebug = Control<TMemo>("memoDebug");
  memoPoints = Control<TMemo>("memoPoints");
  memoVertices = Control<TMemo>("memoVertices");
  Label1 = Control<QLabel>("Label1");
  Label7 = Control<QLabel>("Label7");
  Label2 = Control<QLabel>("Label2");
  Label5 = Control<QLabel>("Label5");
  labelCurColor = Control<QLabel>("labelCurColor");
  lblInfo1 = Control<QLabel>("lblInfo1");
  lblInfo2 = Control<QLabel>("lblInfo2");
  lblInfo3 = Control<QLabel>("lblInfo3");
  Label3 = Control<QLabel>("Label3");
  Label4 = Control<QLabel>("Label4");
  Bevel1 = Control<QFrame>("Bevel1");
  Label6 = Control<QLabel>("Label6");
  lblInfo4 = Control<QLabel>("lblInfo4");
  lblDataSet = Control<QLabel>("lblDataSet");
  lblMeasures = Control<QLabel>("lblMeasures");
  lblStatus = Control<QLabel>("lblStatus");

  connect(chkRandomize, &QCheckBox::clicked, this, &TfrmMain::chkRandomizeClick);
  connect(btnDrawMode, &QToolButton::clicked, this, &TfrmMain::btnDrawModeClick);
  connect(btnClear, &QToolButton::clicked, this, &TfrmMain::btnClearClick);
  connect(btnOverlay, &QToolButton::clicked, this, &TfrmMain::btnOverlayClick);
  connect(btnWorkbench, &QToolButton::clicked, this, &TfrmMain::FormOpenWorkbench);
  connect(imgDraw, &TImageArea::MouseMove, this, &TfrmMain::imgDrawMouseMove);
  connect(imgDraw, &TImageArea::MouseUp, this, &TfrmMain::imgDrawMouseUp);
  cmdInitFromFile->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(cmdInitFromFile, &QWidget::customContextMenuRequested, this,
          &TfrmMain::cmdInitFromFileContextPopup);
  memoDebug->setFont(LogFont());
  memoDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FitLabels();
}

void TfrmMain::CreateCommandButton(const Command& command) {
  QPushButton* b = MakeCommandButton(command, this);
  if (const NamedButton* named = NamedButtonOf(command.name)) {
    this->*(named->member) = b;
    connect(b, &QPushButton::clicked, this, named->click);
  } else {
    connect(b, &QPushButton::clicked, this, [this, &command] { CommandClick(command); });
  }
  b->setToolTip(ToQString(TooltipOf(command.button)));
  made_.push_back({command.button, b, nullptr});
}

void TfrmMain::CreateControl(const layout::Control& row, QStyle* checkStyle) {
  QWidget* w = MakeControl(row, this, checkStyle, program_.surface());
  w->setToolTip(ToQString(TooltipOf(row.name)));
  made_.push_back({row.name, w, &row});
  // The controls behind the settings, labels and lists the commands name.
  if (row.spin) spins_[static_cast<size_t>(*row.spin)] = qobject_cast<TSpinEdit*>(w);
  if (row.check) checks_[static_cast<size_t>(*row.check)] = qobject_cast<QAbstractButton*>(w);
  if (row.list) memos_[*row.list] = qobject_cast<TMemo*>(w);
  if (row.kind == layout::Kind::Label) {
    auto* label = static_cast<TLabel*>(w);
    // Labels size themselves to their caption: the commands' labels with
    // FitLabels once every control stands, the others here, once.
    if (row.label) {
      labels_[*row.label] = LabelSlot{label, &row};
    } else {
      FitLabel(label, row);
    }
  }
}

QPushButton* TfrmMain::CommandButton(std::string_view commandName) const {
  for (const Command& command : Commands()) {
    if (command.name == commandName && command.HasButton())
      return Find<QPushButton>(command.button);
  }
  return nullptr;
}

void TfrmMain::FormCreate() {
  // Qt paints double-buffered already. Numbers are formatted with a decimal
  // point whatever the user's locale (QApplication adopted it at start).
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
  setAcceptDrops(true);
  // Randomize, Allocate and the first ring, drawn and saved before the
  // window is first shown.
  Run([this] { program_.Start(); });
}

// ---- Handlers -------------------------------------------------------------

void TfrmMain::Run(const std::function<void()>& command) {
  ++runDepth_;
  try {
    command();
  } catch (const std::bad_alloc&) {
    ShowError("There is not enough memory to finish this command.");
  } catch (const std::exception& e) {
    // A PlatformError carries the box's text; anything else the platform
    // throws (an allocation, say) is shown the same way rather than ending
    // the program.
    ShowError(e.what());
  }
  --runDepth_;
  SyncView(true);
  // A close that arrived while a handler ran (closeEvent) is carried out
  // once the last handler has returned.
  if (runDepth_ == 0 && program_.Closing() && isVisible()) close();
}

void TfrmMain::CommandClick(const Command& command) {
  Run([this, &command] { program_.Run(command); });
}

void TfrmMain::cmdInitFromFileClick() {
  LoadAndConfirm([this] { CommandClick(CommandNamed("InitFromFile")); });
}
void TfrmMain::cmdInitRandomClick() { CommandClick(CommandNamed("InitRandom")); }
void TfrmMain::cmdResetDrawClick() { CommandClick(CommandNamed("ResetPoints")); }
void TfrmMain::cmdSTOPClick() {
  // Only a running command is stopped; idle, STOP changes nothing.
  const bool running = program_.Busy();
  CommandClick(CommandNamed("STOP"));
  if (running) Confirm(workbench::StopConfirmation());
}
void TfrmMain::cmdSmartDecimationClick() { CommandClick(CommandNamed("SmartDecimation")); }
void TfrmMain::cmdDouglasPeuckerClick() { CommandClick(CommandNamed("DouglasPeucker")); }
void TfrmMain::cmdSmoothFIRClick() { CommandClick(CommandNamed("SmoothFIR")); }
void TfrmMain::cmdSmoothFFTClick() { CommandClick(CommandNamed("SmoothFFT")); }

void TfrmMain::chkRandomizeClick() {
  if (chkRandomize->isChecked()) cmdInitRandomClick();
}

void TfrmMain::btnDrawModeClick() {
  const bool down = btnDrawMode->isChecked();
  Run([this, down] { program_.DrawModeToggled(down); });
}

void TfrmMain::btnClearClick() {
  Run([this] { program_.Clear(); });
}

void TfrmMain::btnOverlayClick() {
  imgDraw->SetOverlay(btnOverlay->isChecked() ? &program_.judge() : nullptr);
  overlayShown_ = program_.judge().Generation();
}

void TfrmMain::imgDrawMouseMove(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const Qt::KeyboardModifiers held =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool leftOnly = event->buttons() == Qt::LeftButton && held == Qt::NoModifier;
  Run([this, p, leftOnly] {
    program_.Probe(p.x(), p.y());
    if (btnDrawMode->isChecked()) program_.StrokeMove(p.x(), p.y(), leftOnly);
  });
}

void TfrmMain::imgDrawMouseUp(QMouseEvent* /*event*/) {
  if (btnDrawMode->isChecked()) Run([this] { program_.StrokeEnd(); });
}

void TfrmMain::FormKeyPress(Qt::Key key) {
  if (key == Qt::Key_Escape) cmdSTOPClick();
}

bool TfrmMain::FormKeyDown(const QKeyEvent& key) {
  constexpr Qt::KeyboardModifiers kHeld =
      Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  const QKeyCombination pressed(key.modifiers() & kHeld, Qt::Key(key.key()));
  const Key* found = nullptr;
  // A row with modifiers must be held exactly; one without (Esc) acts
  // whatever is held with it.
  for (const Key& k : Keys()) {
    const QKeyCombination row = QKeySequence(ToQString(k.sequence))[0];
    if (row == pressed) {
      found = &k;
      break;
    }
    if (found == nullptr && row.keyboardModifiers() == Qt::NoModifier && row.key() == pressed.key())
      found = &k;
  }
  if (found == nullptr) return false;
  // An edit box (the seed box, a spin box) undoes its own typing.
  const QWidget* focus = QApplication::focusWidget();
  if (found->editBoxKeeps && (qobject_cast<const QLineEdit*>(focus) != nullptr ||
                              qobject_cast<const QAbstractSpinBox*>(focus) != nullptr)) {
    return false;
  }
  DoKey(found->action);
  return true;
}

void TfrmMain::DoKey(KeyAction action) {
  switch (action) {
    case KeyAction::Stop:
      FormKeyPress(Qt::Key_Escape);
      break;
    case KeyAction::Open:
      FormOpenFile();
      break;
    case KeyAction::Undo:
      FormUndo();
      break;
    case KeyAction::Redo:
      FormRedo();
      break;
    case KeyAction::Save:
      FormSaveResult();
      break;
    case KeyAction::Overlay:
      btnOverlay->click();
      break;
    case KeyAction::Workbench:
      FormOpenWorkbench();
      break;
  }
}

void TfrmMain::RunAlgorithm(std::string_view name, double parameter) {
  Run([this, name, parameter] { program_.RunAlgorithm(name, parameter); });
}

void TfrmMain::Confirm(const std::string& text) {
  lblStatus->setText(QString::fromStdString(text));
  lblStatus->adjustSize();
  if (workbench_) workbench_->Confirm(QString::fromStdString(text));
}

void TfrmMain::LoadAndConfirm(const std::function<void()>& body) {
  // A points file read is a new input: it clears the judgement.
  const uint64_t before = program_.judge().Generation();
  body();
  // A picture keeps the polyline and its judgement.
  if (program_.judge().Generation() == before) return;
  const std::string text = workbench::LoadConfirmation(program_.ws().dataFileName);
  if (!text.empty()) Confirm(text);
}

void TfrmMain::FormOpenWorkbench() {
  if (program_.Closing()) return;
  if (!workbench_) workbench_ = std::make_unique<workbench::TfrmWorkbench>(*this);
  workbench_->show();
  workbench_->raise();
  workbench_->activateWindow();
}

void TfrmMain::FormUndo() {
  const int redo = program_.history().RedoLevels();
  Run([this] { program_.Undo(); });
  if (program_.history().RedoLevels() != redo)
    Confirm(workbench::UndoConfirmation(false, program_.history().UndoLevels()));
}

void TfrmMain::FormRedo() {
  const int undo = program_.history().UndoLevels();
  const int redo = program_.history().RedoLevels();
  Run([this] { program_.Redo(); });
  if (program_.history().RedoLevels() != redo || program_.history().UndoLevels() != undo)
    Confirm(workbench::UndoConfirmation(true, program_.history().RedoLevels()));
}

void TfrmMain::FormClose() { program_.Close(); }

// ---- Window events --------------------------------------------------------

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != this) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      // Keys reach the window before the focused control.
      if (FormKeyDown(*static_cast<QKeyEvent*>(event))) return true;
      break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
      // Files may be dropped anywhere on the window, also over the edit boxes.
      if (widget != this && HasLocalFile(static_cast<QDropEvent*>(event)->mimeData())) {
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        return true;
      }
      break;
    case QEvent::Drop:
      if (widget != this && HasLocalFile(static_cast<QDropEvent*>(event)->mimeData())) {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->acceptProposedAction();
        FormDropFiles(drop->mimeData());
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (const Made& m : made_) {
    if (m.row != nullptr && m.row->anchor != layout::Anchor::Left) {
      m.widget->setGeometry(QRectOf(layout::RectAt(m.row->rect, m.row->anchor, width())));
    }
  }
  // The right edge moved: the labels' room changes with it.
  FitLabels();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (runDepth_ > 0) {
    // A handler is still running (a command suspended in a pump, or the
    // error box of one): stop the command; the program releases the
    // workspace when it has ended, and Run closes the window then.
    program_.Stop();
    program_.Close();
    event->ignore();
    return;
  }
  FormClose();
  if (workbench_) workbench_->close();
  event->accept();
}

}  // namespace pelorin
