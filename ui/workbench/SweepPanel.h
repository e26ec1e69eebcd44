#pragma once
// The workbench's sweep plot: for the chosen algorithms, the parameter run
// over a range on the current polyline (core/Sweep.h) on a worker thread,
// with progress and cancel; the Hausdorff distance and the RMS deviation
// plotted against the kept points, one series of each per algorithm.
// Hovering a point shows its parameter; clicking one asks for its preview.
// The plot exports as PNG, SVG and CSV.

#include <QString>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Algorithms.h"
#include "core/Sweep.h"

class QChart;
class QChartView;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QThread;
class QTimer;

namespace pelorin::workbench {

// One algorithm's sweep.
struct SweepSeries {
  const Algorithm* algorithm = nullptr;
  std::vector<SweepStep> steps;
  // Why it stopped early, if it did: steps holds the values before the
  // first one refused.
  std::string error;
};

// The parameter values of a sweep of `steps` steps over the algorithm's
// slider range (ParameterScale), in equal ratios where its slider is
// logarithmic; from and to replace the range's ends when given.
std::vector<double> SweepValuesFor(const Algorithm& algorithm, int steps,
                                   std::optional<double> from = std::nullopt,
                                   std::optional<double> to = std::nullopt);

// The series as CSV: algorithm, parameter, kept, hausdorff, rms, length and
// area change.
std::string SweepCsv(const std::vector<SweepSeries>& series);

class SweepPanel : public QWidget {
  Q_OBJECT

 public:
  explicit SweepPanel(QWidget* parent = nullptr);
  ~SweepPanel() override;

  // Starts the sweep of the checked algorithms on items; a running one is
  // cancelled first.
  void Start(std::vector<TPoint> items, bool closed);
  void Cancel();
  bool Running() const { return thread_ != nullptr; }
  const std::vector<SweepSeries>& Series() const { return series_; }
  // Checks exactly the algorithms of these names.
  void CheckAlgorithms(const std::vector<std::string>& names);

  bool ExportPng(const QString& path);
  bool ExportSvg(const QString& path);
  bool ExportCsv(const QString& path);

  QListWidget* algorithmList = nullptr;
  QSpinBox* stepsBox = nullptr;
  QCheckBox* rangeBox = nullptr;  // use from/to instead of the slider range
  QDoubleSpinBox* fromBox = nullptr;
  QDoubleSpinBox* toBox = nullptr;
  QPushButton* runButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QProgressBar* progress = nullptr;
  QLabel* hoverLabel = nullptr;
  QChartView* chartView = nullptr;

 signals:
  // The user asked for a sweep (the workbench supplies the input).
  void RunRequested();
  // A finished sweep (or the part done before a cancel).
  void Finished();
  // A plotted point was clicked: preview this choice.
  void PointChosen(const pelorin::workbench::SweepSeries* series, double parameter);
  void Message(const QString& text);

 private:
  void Plot();
  void Poll();
  int FinishedSteps() const;
  void Delivered(std::vector<SweepSeries> series);
  // The step of a series nearest to a plotted point.
  const SweepStep* StepAt(const SweepSeries& s, double kept, double y, bool rms) const;

  QChart* chart_ = nullptr;
  QThread* thread_ = nullptr;
  QTimer* poll_ = nullptr;
  std::shared_ptr<std::atomic<bool>> cancel_;
  // The finished steps of each algorithm's sweep.
  std::shared_ptr<std::vector<std::atomic<int>>> finished_;
  int total_ = 0;
  std::vector<SweepSeries> series_;
};

}  // namespace pelorin::workbench
