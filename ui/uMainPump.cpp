// Pumping while a command runs: events at most about once a millisecond, the
// logs and the image area at most once a frame, the progress box of a long
// request.

#include "ui/uMain.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QString>

#include "ui/ImageArea.h"
#include "ui/Memo.h"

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
// A long request shows its progress box after this long, in this many steps.
constexpr qint64 kProgressDelayMs = 1000;
constexpr int kProgressSteps = 1000;

}  // namespace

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

bool TfrmMain::ShowProgress(const std::string& what, long long done, long long total) {
  if (!progressSince_.isValid()) progressSince_.start();
  if (!progress_) {
    // A request that ends within a second shows only the busy cursor.
    if (progressSince_.elapsed() < kProgressDelayMs) return true;
    progress_ = std::make_unique<QProgressDialog>(
        QString::fromStdString(what), QStringLiteral("Cancel"), 0, kProgressSteps, this);
    progress_->setWindowTitle(QGuiApplication::applicationDisplayName());
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(0);
    progress_->setAutoReset(false);
    progress_->setAutoClose(false);
  }
  // A modal box processes events as its value changes: Cancel and Esc act here.
  progress_->setValue(total > 0 ? static_cast<int>(done * kProgressSteps / total) : 0);
  return !progress_->wasCanceled();
}

void TfrmMain::EndProgress() {
  progress_.reset();
  progressSince_.invalidate();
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

}  // namespace pelorin
