/*
 * Runs one background thread that takes requests from two single-place slots and hands the answers
 * back to the thread that owns the worker. Request and RequestDistances fill a slot under lock_
 * and wake Loop, which empties one slot at a time and computes with the lock released. Deliver
 * then queues the answer as a call on the owner's thread. The slots, inFlight_ and quit_ are
 * shared between the threads and are touched only under lock_.
 */
#include "ui/workbench/PreviewWorker.h"

#include <QMetaObject>
#include <chrono>
#include <exception>

#include "core/CurveMeasures.h"
#include "core/PreviewRun.h"

namespace pelorin::workbench {

PreviewWorker::PreviewWorker(QObject* parent) : QObject(parent) {
  qRegisterMetaType<PreviewAnswer>("pelorin::workbench::PreviewAnswer");
  qRegisterMetaType<DistanceAnswer>("pelorin::workbench::DistanceAnswer");
  thread_ = QThread::create([this] { Loop(); });
  thread_->start();
}

// Blocks until Loop has returned, since the thread uses the members. A computation under way is
// not cut short; answers still queued for this object are dropped with it.
PreviewWorker::~PreviewWorker() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    quit_ = true;
    pending_.reset();
    pendingDistances_.reset();
  }
  wake_.notify_all();
  thread_->wait();
  delete thread_;
}

// With request 1 being computed, 2 and then 3 arriving leave only 3 in the slot, so 1 and 3 are
// answered and 2 never is.
void PreviewWorker::Request(PreviewRequest request) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    pending_ = std::move(request);
  }
  wake_.notify_all();
}

// A null pointer clears a waiting request and starts nothing.
void PreviewWorker::RequestDistances(std::shared_ptr<const RunJudgement> run) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    pendingDistances_ = std::move(run);
  }
  wake_.notify_all();
}

bool PreviewWorker::Busy() {
  std::lock_guard<std::mutex> hold(lock_);
  return inFlight_ > 0 || pending_.has_value() || pendingDistances_ != nullptr;
}

void PreviewWorker::Loop() {
  for (;;) {
    PreviewRequest request;
    std::shared_ptr<const RunJudgement> judged;
    {
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait(hold,
                 [this] { return quit_ || pending_.has_value() || pendingDistances_ != nullptr; });
      if (quit_) return;
      // A preview first: it answers a moving slider.
      if (pending_) {
        request = std::move(*pending_);
        pending_.reset();
      } else {
        judged = std::move(pendingDistances_);
        pendingDistances_.reset();
      }
      // Counted in the same hold of the lock that emptied the slot, so Busy cannot see the request
      // as neither waiting nor in flight.
      ++inFlight_;
    }
    if (judged) {
      Deliver(DistanceAnswer{judged, VertexDistancesTo(judged->input, judged->result)},
              &PreviewWorker::DistancesAnswered);
      continue;
    }
    PreviewAnswer answer;
    const auto t0 = std::chrono::steady_clock::now();
    try {
      answer.run = PreviewRun(*request.algorithm, request.items, request.parameter, request.closed);
    } catch (const std::exception& e) {
      answer.error = e.what();
    }
    // Taken before the distances below, so their cost is not in the figure.
    answer.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (request.distances && answer.error.empty()) {
      const Algorithm& a = *request.algorithm;
      answer.inputDistances = VertexDistancesTo(
          BuildDrawnCurve(request.items, DrawRuleFor(a, request.items, request.closed)),
          BuildDrawnCurve(answer.run.result, DrawRuleFor(a, answer.run.result, request.closed)));
    }
    // Moved last, because the steps above still read the request.
    answer.request = std::move(request);
    Deliver(std::move(answer), &PreviewWorker::Answered);
  }
}

template <class Answer>
void PreviewWorker::Deliver(Answer answer, void (PreviewWorker::*signal)(const Answer&)) {
  // The count drops before the signal, so a slot that asks Busy does not find its own answer still
  // counted. The lock is released by then too: a slot may call Request, which takes the same
  // non-recursive mutex and would otherwise deadlock.
  QMetaObject::invokeMethod(
      this,
      [this, signal, answer = std::move(answer)] {
        {
          std::lock_guard<std::mutex> hold(lock_);
          --inFlight_;
        }
        emit(this->*signal)(answer);
      },
      Qt::QueuedConnection);
}

}  // namespace pelorin::workbench
