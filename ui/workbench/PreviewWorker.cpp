#include "ui/workbench/PreviewWorker.h"

#include <QMetaObject>
#include <chrono>
#include <exception>

#include "core/PreviewRun.h"

namespace pelorin::workbench {

PreviewWorker::PreviewWorker(QObject* parent) : QObject(parent) {
  qRegisterMetaType<PreviewAnswer>("pelorin::workbench::PreviewAnswer");
  thread_ = QThread::create([this] { Loop(); });
  thread_->start();
}

PreviewWorker::~PreviewWorker() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    quit_ = true;
    pending_.reset();
  }
  wake_.notify_all();
  thread_->wait();
  delete thread_;
}

void PreviewWorker::Request(PreviewRequest request) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    pending_ = std::move(request);
  }
  wake_.notify_all();
}

bool PreviewWorker::Busy() {
  std::lock_guard<std::mutex> hold(lock_);
  return inFlight_ > 0 || pending_.has_value();
}

void PreviewWorker::Loop() {
  for (;;) {
    PreviewRequest request;
    {
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait(hold, [this] { return quit_ || pending_.has_value(); });
      if (quit_) return;
      request = std::move(*pending_);
      pending_.reset();
      ++inFlight_;
    }
    PreviewAnswer answer;
    const auto t0 = std::chrono::steady_clock::now();
    try {
      answer.run = PreviewRun(*request.algorithm, request.items, request.parameter, request.closed);
    } catch (const std::exception& e) {
      answer.error = e.what();
    }
    answer.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    answer.request = std::move(request);
    // Queued to the window's thread; counted off there, once the answer is
    // in the window's hands, so Busy never reports idle before it.
    QMetaObject::invokeMethod(
        this,
        [this, answer = std::move(answer)] {
          {
            std::lock_guard<std::mutex> hold(lock_);
            --inFlight_;
          }
          emit Answered(answer);
        },
        Qt::QueuedConnection);
  }
}

}  // namespace pelorin::workbench
