#include "ui/uMain.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <clocale>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>

#include "actions/FileNames.h"
#include "actions/SaveResult.h"
#include "actions/RunJudge.h"
#include "render/Colors.h"
#include "ui/Controls.h"
#include "ui/ImageArea.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/SpinEdit.h"
#include "ui/Tooltips.h"

namespace pelorin {

namespace {

// While a command pumps, the logs are copied into their boxes and the image
// area repainted at most once per frame: copying the log at every pump made
// a load with the debug toggle down take seconds.
constexpr qint64 kViewIntervalNs = 25'000'000;
// The loops pump far more often than this (every 100 drawn items, every item
// of a points file); a pump that finds nothing to do costs one to two
// microseconds, most of a points file's load. Events are processed at most
// this often, so STOP and Esc still act within about a millisecond.
constexpr qint64 kEventIntervalNs = 1'000'000;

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

bool HasLocalFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return false;
  const QList<QUrl> urls = mime->urls();
  return std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
}

// A file URL's path as the bytes the file system knows it by: the encoded
// path, percent-decoded. A name that is not valid UTF-8 (a Latin-1 "caf\xe9")
// keeps its bytes, which toLocalFile() would replace.
std::string LocalPathBytes(const QUrl& url) {
  // A host is written before the path, as toLocalFile() writes it.
  std::string path = url.host().isEmpty() ? std::string() : "//" + url.host().toStdString();
  path += QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
  return path;
}

// The file URL of a path given as bytes, which LocalPathBytes gives back.
QUrl UrlOfPathBytes(const std::string& path) {
  return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

// The folder part of a path (bytes), without its last "/".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The filter's text as the dialog lists it: "Vertices text (*.txt)".
QString FilterOf(const ResultFormatRow& row) {
  return ToQString(row.name) + " (*" + ToQString(row.extension) + ")";
}

inline constexpr const char* kOpenMenuText = "Open points file or picture\u2026";

Qt::CursorShape ShapeOf(CursorKind kind) {
  return kind == CursorKind::Busy ? Qt::WaitCursor : Qt::CrossCursor;
}

}  // namespace

QFont FitCaptionsToRectangles(QFont font) {
  const std::vector<layout::TightCaption> tight = layout::TightCaptions();
  auto fits = [&tight](const QFont& f) {
    const QFontMetrics metrics(f);
    return std::ranges::all_of(tight, [&metrics](const layout::TightCaption& t) {
      return metrics.horizontalAdvance(ToQString(t.caption)) <= t.room;
    });
  };
  // A wider face is narrowed rather than clipped.
  for (int stretch = 99; !fits(font) && stretch >= 70; --stretch) font.setStretch(stretch);
  return font;
}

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

namespace {

// The command buttons the window knows by name, with their handlers. A
// command without a row here is wired to CommandClick directly.
struct NamedButton {
  std::string_view command;
  QPushButton* TfrmMain::*member;
  void (TfrmMain::*click)();
};
constexpr NamedButton kNamedButtons[] = {
    {"InitFromFile", &TfrmMain::cmdInitFromFile, &TfrmMain::cmdInitFromFileClick},
    {"InitRandom", &TfrmMain::cmdInitRandom, &TfrmMain::cmdInitRandomClick},
    {"ResetPoints", &TfrmMain::cmdResetDraw, &TfrmMain::cmdResetDrawClick},
    {"STOP", &TfrmMain::cmdSTOP, &TfrmMain::cmdSTOPClick},
    {"SmartDecimation", &TfrmMain::cmdSmartDecimation, &TfrmMain::cmdSmartDecimationClick},
    {"DouglasPeucker", &TfrmMain::cmdDouglasPeucker, &TfrmMain::cmdDouglasPeuckerClick},
    {"SmoothFIR", &TfrmMain::cmdSmoothFIR, &TfrmMain::cmdSmoothFIRClick},
    {"SmoothFFT", &TfrmMain::cmdSmoothFFT, &TfrmMain::cmdSmoothFFTClick},
};

const NamedButton* NamedButtonOf(std::string_view command) {
  for (const NamedButton& b : kNamedButtons) {
    if (b.command == command) return &b;
  }
  return nullptr;
}

}  // namespace

void TfrmMain::CreateControls() {
  for (const Command& command : Commands()) CreateCommandButton(command);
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

  connect(chkRandomize, &QCheckBox::clicked, this, &TfrmMain::chkRandomizeClick);
  connect(btnDrawMode, &QToolButton::clicked, this, &TfrmMain::btnDrawModeClick);
  connect(btnClear, &QToolButton::clicked, this, &TfrmMain::btnClearClick);
  connect(btnOverlay, &QToolButton::clicked, this, &TfrmMain::btnOverlayClick);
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

template <class T>
T* TfrmMain::Control(std::string_view name) const {
  for (const Made& m : made_) {
    if (m.name == name) return qobject_cast<T*>(m.widget);
  }
  return nullptr;
}

QPushButton* TfrmMain::CommandButton(std::string_view commandName) const {
  for (const Command& command : Commands()) {
    if (command.name == commandName) return Control<QPushButton>(command.button);
  }
  return nullptr;
}

bool TfrmMain::FitLabel(TLabel* label, const layout::Control& row) {
  const int bottom = label->y() + label->height();
  if (row.follows.empty()) {
    label->Fit(layout::LabelRoom(row, width()), layout::kLabelHeight);
  } else {
    const QPoint at = FollowerCorner(label, row);
    label->move(at);
    label->Fit(layout::LabelRoomAt(row, at.x(), at.y(), width()), layout::kLabelHeight);
  }
  bool moved = label->y() + label->height() != bottom;
  for (const auto& [id, slot] : labels_) {
    if (slot.row->follows == row.name) moved |= FitLabel(slot.widget, *slot.row);
  }
  return moved;
}

QPoint TfrmMain::FollowerCorner(const TLabel* label, const layout::Control& row) const {
  const auto* lead = Control<TLabel>(row.follows);
  if (lead == nullptr) return QPoint(row.rect.left, row.rect.top);
  // Beside the lead's last row, right of its whole box (a wrapped lead is
  // as wide as its widest row), with a gap of two blanks; or below it.
  const QFontMetrics leadMetrics = lead->fontMetrics();
  const int rows = static_cast<int>(lead->Rows().size());
  const int lastTop = lead->y() + (std::max(rows, 1) - 1) * leadMetrics.lineSpacing();
  const int leadRight = lead->x() + lead->width();
  const QPoint beside(std::max(row.rect.left, leadRight + 2 * leadMetrics.horizontalAdvance(u' ')),
                      lastTop);
  const int needed = label->fontMetrics().horizontalAdvance(label->text());
  if (needed <= layout::LabelRoomAt(row, beside.x(), beside.y(), width())) return beside;
  return QPoint(row.rect.left, lastTop + std::max(layout::kLabelHeight, leadMetrics.lineSpacing()));
}

bool TfrmMain::FitLabel(LabelId which) {
  const LabelSlot& slot = labels_.at(which);
  return FitLabel(slot.widget, *slot.row);
}

void TfrmMain::FitLabels() {
  for (const auto& [id, slot] : labels_) FitLabel(slot.widget, *slot.row);
  FitMinimumSize();
}

void TfrmMain::FitMinimumSize() {
  // The window is never smaller than the client area the layout table is
  // laid out in, nor than it takes to show every label whole (a long data
  // set name wraps below that area's bottom edge).
  int height = kClientHeight;
  for (const QLabel* l : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    height = std::max(height, l->y() + l->height() + layout::BottomMargin());
  }
  setMinimumSize(kClientWidth, height);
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

// ---- ActionHost -----------------------------------------------------------

QLabel* TfrmMain::Label(LabelId which) const { return labels_.at(which).widget; }

int TfrmMain::ReadSpin(SpinSetting which) { return Spin(which)->Read(); }

bool TfrmMain::ReadCheck(CheckSetting which) {
  return checks_[static_cast<size_t>(which)]->isChecked();
}

std::string TfrmMain::SeedText() { return txtRandSeed->text().toStdString(); }

void TfrmMain::SetSeedText(const std::string& text) {
  txtRandSeed->setText(QString::fromStdString(text));
}

void TfrmMain::SetPointCount(int value) { seNumPoints->setValue(value); }

void TfrmMain::SetDrawMode(bool down) { btnDrawMode->setChecked(down); }

void TfrmMain::SetLabel(LabelId which, const std::string& text) {
  QLabel* l = Label(which);
  const QString caption = QString::fromStdString(text);
  if (l->text() == caption) return;
  l->setText(caption);
  // The probe writes labelCurColor at every mouse move; the minimum size
  // changes only when a label's bottom edge does.
  if (FitLabel(which)) FitMinimumSize();
}

void TfrmMain::SetColorPanel(TColor colour) {
  QPalette pal = panelCurColor->palette();
  pal.setColor(QPalette::Window, QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)));
  panelCurColor->setPalette(pal);
}

void TfrmMain::ClearList(ListId which) { Memo(which)->Clear(); }

void TfrmMain::AppendLine(ListId which, const std::string& line) { Memo(which)->Append(line); }

void TfrmMain::AppendLines(ListId which, const std::vector<std::string>& lines) {
  Memo(which)->Append(lines);
}

void TfrmMain::SetListText(ListId which, const std::string& text) { Memo(which)->SetText(text); }

ViewState TfrmMain::CaptureView() {
  ViewState view;
  for (const LabelId id : kViewLabels) view.labels[id] = Label(id)->text().toStdString();
  view.vertices = memoVertices->Lines();
  view.pointCount = seNumPoints->value();
  view.seedText = txtRandSeed->text().toStdString();
  return view;
}

void TfrmMain::RestoreView(const ViewState& view) {
  for (const auto& [id, text] : view.labels) SetLabel(id, text);
  memoVertices->Clear();
  memoVertices->Append(view.vertices);
  seNumPoints->setValue(view.pointCount);
  txtRandSeed->setText(QString::fromStdString(view.seedText));
}

std::vector<std::string> TfrmMain::ListLines(ListId which) {
  TMemo* memo = Memo(which);
  memo->Flush();
  return memo->Lines();
}

void TfrmMain::ShowMessage(const std::string& text) {
  SyncView(true);
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                  QString::fromStdString(text), QMessageBox::Ok, this);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void TfrmMain::ShowError(const std::string& text) {
  SyncView(true);
  QMessageBox::critical(this, QGuiApplication::applicationDisplayName(),
                        QString::fromStdString(text), QMessageBox::Ok);
}

void TfrmMain::SetCursor(CursorKind cursor) {
  if (cursor == cursor_) return;
  if (cursor == CursorKind::Default) {
    QGuiApplication::restoreOverrideCursor();
  } else if (cursor_ == CursorKind::Default) {
    QGuiApplication::setOverrideCursor(QCursor(ShapeOf(cursor)));
  } else {
    QGuiApplication::changeOverrideCursor(QCursor(ShapeOf(cursor)));
  }
  cursor_ = cursor;
}

void TfrmMain::PumpEvents() {
  ++pumpCount_;
  // A clock read is all a pump costs until the interval has passed; input
  // that arrived meanwhile waits in the queue until then.
  if (sinceEvents_.isValid() && sinceEvents_.nsecsElapsed() < kEventIntervalNs) return;
  sinceEvents_.start();
  ++eventPumpCount_;
  SyncView(false);
  if (pumpHook_) pumpHook_();
  QCoreApplication::processEvents();
}

void TfrmMain::Repaint() {
  // Asked for after every request: only what changed is blitted.
  CollectDirty();
  BlitPending();
}

void TfrmMain::BlitPending() {
  if (pendingDirty_.isEmpty()) return;
  imgDraw->update(pendingDirty_ & imgDraw->rect());
  pendingDirty_ = QRect();
}

void TfrmMain::CollectDirty() {
  pendingDirty_ |= program_.surface().TakeDirty();
  if (imgDraw->OverlayShown() && program_.judge().Generation() != overlayShown_) {
    // A new judgement, or none: the overlay covers the whole area.
    pendingDirty_ = imgDraw->rect();
    overlayShown_ = program_.judge().Generation();
  }
  const QSize size = program_.surface().Image().size();
  if (size != shownSize_) {
    // A picture of another size: the area around it changes too.
    pendingDirty_ = imgDraw->rect();
    shownSize_ = size;
  }
}

void TfrmMain::SyncView(bool force) {
  if (!force && sinceView_.isValid() && sinceView_.nsecsElapsed() < kViewIntervalNs) return;
  memoDebug->Flush();
  memoVertices->Flush();
  memoPoints->Flush();
  CollectDirty();
  BlitPending();
  // Counted from the end of the copy, so that a slow copy cannot follow
  // itself at once.
  sinceView_.start();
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

void TfrmMain::cmdInitFromFileClick() { CommandClick(CommandNamed("InitFromFile")); }
void TfrmMain::cmdInitRandomClick() { CommandClick(CommandNamed("InitRandom")); }
void TfrmMain::cmdResetDrawClick() { CommandClick(CommandNamed("ResetPoints")); }
void TfrmMain::cmdSTOPClick() { CommandClick(CommandNamed("STOP")); }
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

void TfrmMain::FormKeyPress(int key) {
  if (key == 27) cmdSTOPClick();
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
      FormKeyPress(27);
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
  }
}

void TfrmMain::FormUndo() {
  Run([this] { program_.Undo(); });
}

void TfrmMain::FormRedo() {
  Run([this] { program_.Redo(); });
}

std::string TfrmMain::ChooseFile(QFileDialog& dialog, QString* nameFilter) {
  FileChoice choice;
  if (chooser_) {
    choice = chooser_(dialog);
  } else if (dialog.exec() == QDialog::Accepted && !dialog.selectedUrls().isEmpty()) {
    choice = FileChoice{dialog.selectedUrls().front(), dialog.selectedNameFilter()};
  }
  if (nameFilter != nullptr) *nameFilter = choice.nameFilter;
  if (choice.url.isEmpty() || !choice.url.isLocalFile()) return {};
  // The bytes of the name, as a drop keeps them.
  return LocalPathBytes(choice.url);
}

void TfrmMain::cmdInitFromFileContextPopup(const QPoint& at) {
  if (program_.Busy() || program_.Closing()) return;
  QMenu menu(this);
  QAction* open = menu.addAction(QString::fromUtf8(kOpenMenuText));
  // The key that opens as well, as the key table binds it.
  for (const Key& k : Keys()) {
    if (k.action == KeyAction::Open) open->setShortcut(QKeySequence(ToQString(k.sequence)));
  }
  open->setShortcutVisibleInContextMenu(true);
  if (menu.exec(cmdInitFromFile->mapToGlobal(at)) == open) FormOpenFile();
}

void TfrmMain::FormOpenFile() {
  // Like a click, ignored while a command runs: no dialog then.
  if (program_.Busy() || program_.Closing()) return;
  QFileDialog dialog(this, QString::fromUtf8(kOpenMenuText).chopped(1));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("Points files (*.txt)"),
                         QStringLiteral("Pictures (*.jpg *.jpe *.jpeg *.bmp)"),
                         QStringLiteral("All files (*)")});
  const std::string& last = program_.ws().dataFileName;
  const std::string folder = last.empty() ? program_.outputs().path : FolderOf(last);
  if (!folder.empty()) dialog.setDirectoryUrl(UrlOfPathBytes(folder));
  const std::string path = ChooseFile(dialog, nullptr);
  if (path.empty()) return;
  Run([this, &path] { program_.FileDropped(path); });
}

void TfrmMain::FormSaveResult() {
  if (program_.Busy() || program_.Closing()) return;
  QFileDialog dialog(this, QStringLiteral("Save result as"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const ResultFormatRow& row : kResultFormats) filters << FilterOf(row);
  dialog.setNameFilters(filters);
  // The name may still get the format's extension: asked below, for the
  // name written.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const std::string folder = saveFolder_.empty() ? program_.outputs().path : saveFolder_;
  if (!folder.empty()) dialog.setDirectoryUrl(UrlOfPathBytes(folder));
  dialog.selectFile(QStringLiteral("result.txt"));
  QString filter;
  std::string path = ChooseFile(dialog, &filter);
  if (path.empty()) return;
  // A known extension names the format; otherwise the filter chosen does,
  // and a name without any extension gets that format's.
  std::optional<ResultFormat> format = ResultFormatOfName(path);
  if (!format) {
    const ResultFormatRow* chosen = &kResultFormats[0];
    for (const ResultFormatRow& row : kResultFormats) {
      if (FilterOf(row) == filter) chosen = &row;
    }
    format = chosen->format;
    if (UpperExtension(path).empty()) path += chosen->extension;
  }
  saveFolder_ = FolderOf(path);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    SyncView(true);
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QGuiApplication::applicationDisplayName(),
        QString::fromStdString("\"" + path + "\" already exists. Replace it?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
  }
  const ResultFormat f = *format;
  Run([this, &path, f] { program_.SaveResult(path, f); });
}

void TfrmMain::FormClose() { program_.Close(); }

void TfrmMain::FormDropFiles(const QMimeData* mime) {
  if (mime == nullptr) return;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) continue;
    const std::string path = LocalPathBytes(url);
    Run([this, &path] { program_.FileDropped(path); });
    return;  // further files of the drop are ignored
  }
}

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

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (HasLocalFile(event->mimeData())) event->acceptProposedAction();
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event) {
  if (HasLocalFile(event->mimeData())) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  if (!HasLocalFile(event->mimeData())) return;
  event->acceptProposedAction();
  FormDropFiles(event->mimeData());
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
  event->accept();
}

}  // namespace pelorin
