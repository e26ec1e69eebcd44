#include "ui/uMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QProxyStyle>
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
#include <new>

#include "render/Colors.h"
#include "ui/ImageArea.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/SpinEdit.h"

namespace pelorin {

namespace {

// Distances of the anchored controls from the right edge of the client area.
constexpr int kDebugButtonRight = TfrmMain::kClientWidth - 784;
constexpr int kMemoDebugRight = TfrmMain::kClientWidth - (550 + 261);
constexpr int kLabelHeight = 13;
// Room below the data set label, the lowest control, in the designed client area.
constexpr int kBottomMargin = TfrmMain::kClientHeight - (715 + kLabelHeight);
// While a command pumps, the logs are copied into their boxes and the image
// area repainted at most once per frame: copying the log at every pump made
// a load with the debug toggle down take seconds.
constexpr qint64 kViewIntervalNs = 25'000'000;
// The loops pump far more often than this (every 100 drawn items, every item
// of a points file); a pump that finds nothing to do costs one to two
// microseconds, most of a points file's load. Events are processed at most
// this often, so STOP and Esc still act within about a millisecond.
constexpr qint64 kEventIntervalNs = 1'000'000;

QFont DesignedFont() {
  QFont font;
  // The condensed face keeps the captions inside their designed boxes where
  // the designed face is missing.
  font.setFamilies(QStringList{"MS Sans Serif", "Microsoft Sans Serif", "DejaVu Sans Condensed",
                               "Liberation Sans Narrow", "Arial", "Liberation Sans", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

QFont LogFont() {
  QFont font;
  font.setFamilies(QStringList{"Courier New", "Liberation Mono", "Nimbus Mono PS", "DejaVu Sans Mono"});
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

// Check boxes with the classic 13-pixel box and a 4-pixel gap, so that their
// captions fit the designed widths.
class TCheckBoxStyle : public QProxyStyle {
 public:
  explicit TCheckBoxStyle(const QString& base) : QProxyStyle(base) {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_CheckBoxLabelSpacing) return 4;
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return 13;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

Qt::CursorShape ShapeOf(CursorKind kind) {
  return kind == CursorKind::Busy ? Qt::WaitCursor : Qt::CrossCursor;
}

}  // namespace

QFont FitDesignedCaptions(QFont font) {
  // Captions and the room the layout gives them: a check box's width less
  // its box and gap, a label's distance to the control on its right.
  static const struct {
    const char* caption;
    int room;
  } kTight[] = {
      {"numPoints:", 90 - 35},   {"BL radius:", 90 - 35},       {"rndRange", 90 - 35},
      {"Seed", 55 - 20},         {"KernelParam", 610 - 535},    {"%", 685 - 670},
      {"Thrs", 740 - 710},       {"Randomize", 92 - 17},        {"chkHoldOn", 81 - 17},
      {"chkAutoMode", 101 - 17}, {"chkSafeLimit", 81 - 17},     {"chkVertices", 106 - 17},
      {"chkClosedCurve", 106 - 17}, {"chkRndColors", 106 - 17},
  };
  auto fits = [](const QFont& f) {
    const QFontMetrics metrics(f);
    for (const auto& t : kTight) {
      if (metrics.horizontalAdvance(QString::fromLatin1(t.caption)) > t.room) return false;
    }
    return true;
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
  setFont(FitDesignedCaptions(DesignedFont()));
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

void TfrmMain::CreateControls() {
  auto place = [this](QWidget* w, const char* name, int x, int y, int width, int height) {
    w->setObjectName(name);
    w->setGeometry(x, y, width, height);
  };
  auto command = [&](QPushButton*& b, const char* name, const char* caption, int x, int y,
                     int width, void (TfrmMain::*handler)(), bool hand) {
    b = new QPushButton(caption, this);
    place(b, name, x, y, width, 36);
    if (hand) b->setCursor(Qt::PointingHandCursor);
    connect(b, &QPushButton::clicked, this, handler);
  };
  auto spin = [&](TSpinEdit*& s, const char* name, int x, int y, int width, SpinSetting setting,
                  int step, int value) {
    const SpinRange range = SpinRangeOf(setting);
    s = new TSpinEdit(range.min, range.max, step, value, this);
    place(s, name, x, y, width, 22);
  };
  auto* checkStyle = new TCheckBoxStyle(style()->name());
  checkStyle->setParent(this);
  auto check = [&](QCheckBox*& c, const char* name, int x, int y, int width, const char* caption,
                   bool checked) {
    c = new QCheckBox(caption, this);
    c->setStyle(checkStyle);
    place(c, name, x, y, width, 17);
    c->setChecked(checked);
  };
  auto label = [&](QLabel*& l, const char* name, int x, int y, const char* caption) {
    l = new TLabel(caption, this);
    l->setObjectName(name);
    l->move(x, y);
    // Labels size themselves to their caption, as the commands' texts grow.
    FitLabel(l);
  };
  auto speed = [&](QToolButton*& b, const char* name, int x, const char* caption, bool toggle) {
    b = new QToolButton(this);
    b->setText(caption);
    place(b, name, x, 165, 23, 22);
    b->setCheckable(toggle);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
  };

  command(cmdInitFromFile, "cmdInitFromFile", "InitFromFile (P)", 160, 10, 111,
          &TfrmMain::cmdInitFromFileClick, true);
  command(cmdInitRandom, "cmdInitRandom", "InitRandom", 160, 55, 111, &TfrmMain::cmdInitRandomClick,
          true);
  command(cmdResetDraw, "cmdResetDraw", "ResetPoints", 285, 10, 96, &TfrmMain::cmdResetDrawClick,
          true);
  command(cmdSTOP, "cmdSTOP", "STOP", 285, 100, 96, &TfrmMain::cmdSTOPClick, false);
  command(cmdSmartDecimation, "cmdSmartDecimation", "SmartDecimation", 395, 10, 126,
          &TfrmMain::cmdSmartDecimationClick, true);
  command(cmdDouglasPeucker, "cmdDouglasPeucker", "DouglasPeucker", 395, 55, 126,
          &TfrmMain::cmdDouglasPeuckerClick, true);
  command(cmdSmoothFIR, "cmdSmoothFIR", "SmoothFIR", 705, 10, 106, &TfrmMain::cmdSmoothFIRClick,
          true);
  command(cmdSmoothFFT, "cmdSmoothFFT", "SmoothFFT", 705, 85, 106, &TfrmMain::cmdSmoothFFTClick,
          true);

  spin(seNumPoints, "seNumPoints", 90, 20, 57, SpinSetting::NumPoints, 1, 200);
  txtRandSeed = new QLineEdit("2021", this);
  place(txtRandSeed, "txtRandSeed", 55, 55, 91, 21);
  check(chkRandomize, "chkRandomize", 55, 80, 92, "Randomize", false);
  connect(chkRandomize, &QCheckBox::clicked, this, &TfrmMain::chkRandomizeClick);
  spin(seBLRadius, "seBLRadius", 90, 100, 57, SpinSetting::BLRadius, 10, 180);
  spin(seRndRange, "seRndRange", 90, 125, 57, SpinSetting::RndRange, 1, 45);

  speed(btnDrawMode, "btnDrawMode", 35, "+", true);
  connect(btnDrawMode, &QToolButton::clicked, this, &TfrmMain::btnDrawModeClick);
  speed(btnClear, "btnClear", 65, "C", false);
  connect(btnClear, &QToolButton::clicked, this, &TfrmMain::btnClearClick);
  panelCurColor = new QFrame(this);
  place(panelCurColor, "panelCurColor", 95, 165, 23, 22);
  panelCurColor->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panelCurColor->setAutoFillBackground(true);

  check(chkHoldOn, "chkHoldOn", 285, 70, 81, "chkHoldOn", false);
  spin(seKernelParam, "seKernelParam", 610, 15, 46, SpinSetting::KernelParam, 1, 2);
  check(chkAutoMode, "chkAutoMode", 535, 40, 101, "chkAutoMode", true);
  check(chkSafeLimit, "chkSafeLimit", 535, 60, 81, "chkSafeLimit", true);
  spin(seSafePercent, "seSafePercent", 620, 55, 46, SpinSetting::SafePercent, 1, 80);
  spin(seFilterThresh, "seFilterThresh", 740, 55, 71, SpinSetting::FilterThresh, 1, 200);
  check(chkVertices, "chkVertices", 535, 85, 106, "chkVertices", true);
  check(chkClosedCurve, "chkClosedCurve", 535, 105, 106, "chkClosedCurve", true);
  check(chkRndColors, "chkRndColors", 535, 125, 106, "chkRndColors", false);
  speed(btnDebug, "btnDebug", 784, "D", true);

  imgDraw = new TImageArea(program_.surface(), this);
  place(imgDraw, "imgDraw", 35, 195, DrawSurface::kAreaSize, DrawSurface::kAreaSize);
  connect(imgDraw, &TImageArea::MouseMove, this, &TfrmMain::imgDrawMouseMove);
  connect(imgDraw, &TImageArea::MouseUp, this, &TfrmMain::imgDrawMouseUp);

  memoDebug = new TMemo(this);
  place(memoDebug, "memoDebug", 550, 195, 261, 501);
  memoDebug->setFont(LogFont());
  memoDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoDebug->SetText("memoDebug");
  memoPoints = new TMemo(this);
  place(memoPoints, "memoPoints", 105, 200, 206, 486);
  memoPoints->SetText("memoPoints");
  memoPoints->hide();
  memoVertices = new TMemo(this);
  place(memoVertices, "memoVertices", 320, 200, 206, 486);
  memoVertices->SetText("memoVertices");
  memoVertices->hide();

  label(Label1, "Label1", 35, 25, "numPoints:");
  label(Label7, "Label7", 20, 60, "Seed");
  label(Label2, "Label2", 35, 105, "BL radius:");
  label(Label5, "Label5", 35, 130, "rndRange");
  label(labelCurColor, "labelCurColor", 125, 175, "labelCurColor");
  label(lblInfo1, "lblInfo1", 395, 100, "lblInfo1");
  label(lblInfo2, "lblInfo2", 395, 120, "lblInfo2");
  label(lblInfo3, "lblInfo3", 395, 140, "lblInfo3");
  {
    QFont bold = lblInfo3->font();
    bold.setBold(true);
    lblInfo3->setFont(bold);
    FitLabel(lblInfo3);
  }
  label(Label3, "Label3", 535, 20, "KernelParam");
  label(Label4, "Label4", 670, 60, "%");
  Bevel1 = new QFrame(this);
  place(Bevel1, "Bevel1", 685, 10, 6, 146);
  Bevel1->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  label(Label6, "Label6", 710, 60, "Thrs");
  label(lblInfo4, "lblInfo4", 705, 135, "lblInfo4");
  label(lblDataSet, "lblDataSet", 35, 715, "lblDataSet");
  // Now that every control is in place, each label knows its room.
  FitLabels();
}

void TfrmMain::FitLabel(QLabel* label) {
  // The room to the right: up to the nearest control beside the label's
  // first row, or the edge of the client area.
  int room = width() - label->x();
  const int top = label->y();
  const int bottom = label->y() + kLabelHeight;
  for (const QWidget* c : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (c == label || c->isHidden() || c->x() <= label->x()) continue;
    if (c->y() < bottom && c->y() + c->height() > top) {
      room = std::min(room, c->x() - label->x());
    }
  }
  static_cast<TLabel*>(label)->Fit(room, kLabelHeight);
}

void TfrmMain::FitLabels() {
  for (LabelId id : {LabelId::Info1, LabelId::Info2, LabelId::Info3, LabelId::Info4,
                     LabelId::DataSet, LabelId::CurColor}) {
    FitLabel(Label(id));
  }
  FitMinimumSize();
}

void TfrmMain::FitMinimumSize() {
  // The window is never smaller than its designed client area, nor than it
  // takes to show every label whole (a long data set name wraps below the
  // designed bottom edge).
  int height = kClientHeight;
  for (const QLabel* l : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    height = std::max(height, l->y() + l->height() + kBottomMargin);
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

TSpinEdit* TfrmMain::Spin(SpinSetting which) const {
  switch (which) {
    case SpinSetting::NumPoints: return seNumPoints;
    case SpinSetting::BLRadius: return seBLRadius;
    case SpinSetting::RndRange: return seRndRange;
    case SpinSetting::KernelParam: return seKernelParam;
    case SpinSetting::FilterThresh: return seFilterThresh;
    case SpinSetting::SafePercent: return seSafePercent;
  }
  return seNumPoints;
}

TMemo* TfrmMain::Memo(ListId which) const {
  switch (which) {
    case ListId::Debug: return memoDebug;
    case ListId::Vertices: return memoVertices;
    case ListId::Points: return memoPoints;
  }
  return memoDebug;
}

QLabel* TfrmMain::Label(LabelId which) const {
  switch (which) {
    case LabelId::Info1: return lblInfo1;
    case LabelId::Info2: return lblInfo2;
    case LabelId::Info3: return lblInfo3;
    case LabelId::Info4: return lblInfo4;
    case LabelId::DataSet: return lblDataSet;
    case LabelId::CurColor: return labelCurColor;
  }
  return lblInfo1;
}

int TfrmMain::ReadSpin(SpinSetting which) { return Spin(which)->Read(); }

bool TfrmMain::ReadCheck(CheckSetting which) {
  switch (which) {
    case CheckSetting::Randomize: return chkRandomize->isChecked();
    case CheckSetting::HoldOn: return chkHoldOn->isChecked();
    case CheckSetting::Vertices: return chkVertices->isChecked();
    case CheckSetting::RndColors: return chkRndColors->isChecked();
    case CheckSetting::ClosedCurve: return chkClosedCurve->isChecked();
    case CheckSetting::AutoMode: return chkAutoMode->isChecked();
    case CheckSetting::SafeLimit: return chkSafeLimit->isChecked();
    case CheckSetting::Debug: return btnDebug->isChecked();
    case CheckSetting::DrawMode: return btnDrawMode->isChecked();
  }
  return false;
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
  FitLabel(l);
  FitMinimumSize();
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

void TfrmMain::SetListText(ListId which, const std::string& text) {
  Memo(which)->SetText(text);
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
  if (runDepth_ == 0 && closePending_) {
    closePending_ = false;
    close();
  }
}

void TfrmMain::cmdInitFromFileClick() { Run([this] { program_.InitFromFile(); }); }
void TfrmMain::cmdInitRandomClick() { Run([this] { program_.InitRandom(); }); }
void TfrmMain::cmdResetDrawClick() { Run([this] { program_.ResetPoints(); }); }
void TfrmMain::cmdSTOPClick() { Run([this] { program_.Stop(); }); }
void TfrmMain::cmdSmartDecimationClick() { Run([this] { program_.SmartDecimation(); }); }
void TfrmMain::cmdDouglasPeuckerClick() { Run([this] { program_.DouglasPeucker(); }); }
void TfrmMain::cmdSmoothFIRClick() { Run([this] { program_.SmoothFIR(); }); }
void TfrmMain::cmdSmoothFFTClick() { Run([this] { program_.SmoothFFT(); }); }

void TfrmMain::chkRandomizeClick() {
  if (chkRandomize->isChecked()) Run([this] { program_.InitRandom(); });
}

void TfrmMain::btnDrawModeClick() {
  const bool down = btnDrawMode->isChecked();
  Run([this, down] { program_.DrawModeToggled(down); });
}

void TfrmMain::btnClearClick() { Run([this] { program_.Clear(); }); }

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

void TfrmMain::FormClose() { program_.Close(); }

void TfrmMain::FormDropFiles(const QMimeData* mime) {
  if (mime == nullptr) return;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) continue;
    // The whole path, in UTF-8 as the file layers pass it to the system.
    const std::string path = QDir::toNativeSeparators(url.toLocalFile()).toStdString();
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
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape) {
        FormKeyPress(27);
        return true;
      }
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
  btnDebug->move(width() - kDebugButtonRight, btnDebug->y());
  memoDebug->resize(std::max(0, width() - kMemoDebugRight - memoDebug->x()), memoDebug->height());
  // The right edge moved: the labels' room changes with it.
  FitLabels();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (runDepth_ > 0) {
    // A command is suspended in a pump: stop it and close when it returns,
    // so the workspace is not released under it.
    program_.Stop();
    closePending_ = true;
    event->ignore();
    return;
  }
  if (!closed_) {
    FormClose();
    closed_ = true;
  }
  event->accept();
}

}  // namespace pelorin
