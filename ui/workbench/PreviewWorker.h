#pragma once
// Computes previews off the window's thread, and the input's distances to
// the result that colour the view. Only the newest request of each kind
// counts: one waiting while another is computed is replaced by a newer one,
// so a moving slider never queues up work, and every answer is newer than
// the one before. The thread sleeps while there is nothing to do.

#include <QObject>
#include <QThread>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "actions/RunJudge.h"
#include "core/Algorithms.h"
#include "core/MeasuredRun.h"

namespace pelorin::workbench {

struct PreviewRequest {
  uint64_t id = 0;
  const Algorithm* algorithm = nullptr;
  std::vector<TPoint> items;  // the input, as the workspace holds it
  double parameter = 0;
  bool closed = true;
  // Also each input vertex's distance to the result (both as the command
  // draws them), for the view's colouring.
  bool distances = false;
};

struct PreviewAnswer {
  PreviewRequest request;
  MeasuredRun run;
  std::string error;        // the run's refusal; run is empty then
  double milliseconds = 0;  // the run and its measures
  // VertexDistancesTo of the input against the result, when asked for and
  // the result is not empty.
  std::vector<double> inputDistances;
};

// A judged run whose input's distances to its result are asked for.
struct DistanceAnswer {
  std::shared_ptr<const RunJudgement> run;
  std::vector<double> inputDistances;  // VertexDistancesTo(run->input, run->result)
};

class PreviewWorker : public QObject {
  Q_OBJECT

 public:
  explicit PreviewWorker(QObject* parent = nullptr);
  // Ends the thread after the preview in hand.
  ~PreviewWorker() override;

  // Replaces any request not yet begun.
  void Request(PreviewRequest request);
  // The same for the distances of a judged run.
  void RequestDistances(std::shared_ptr<const RunJudgement> run);
  // Whether a request is waiting or being computed.
  bool Busy();

 signals:
  // Delivered on the thread that owns the worker (the window's).
  void Answered(const pelorin::workbench::PreviewAnswer& answer);
  void DistancesAnswered(const pelorin::workbench::DistanceAnswer& answer);

 private:
  void Loop();
  // Queues the answer to the window's thread and emits it there through
  // the signal; counted off once it is in the window's hands, so Busy never
  // reports idle before it.
  template <class Answer>
  void Deliver(Answer answer, void (PreviewWorker::*signal)(const Answer&));

  std::mutex lock_;
  std::condition_variable wake_;
  std::optional<PreviewRequest> pending_;
  std::shared_ptr<const RunJudgement> pendingDistances_;
  int inFlight_ = 0;  // taken by the thread, answer not yet delivered
  bool quit_ = false;
  QThread* thread_ = nullptr;
};

}  // namespace pelorin::workbench
