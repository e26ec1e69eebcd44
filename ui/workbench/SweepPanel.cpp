/*
 * Sweeps the checked algorithms over their parameter values on a worker thread and plots,
 * describes and exports the errors found. Start builds the jobs on the GUI thread; the worker
 * fills one series per job and posts the lot to Delivered, which stores them in series_ and calls
 * Plot. While the worker runs, the timer reads its per-algorithm counters for the progress bar,
 * and Cancel sets the flag that it checks. A non-null thread_ means a sweep is running or its
 * result is still to be delivered. The chart's mouse handlers point into series_, so new series
 * need a new plot.
 */
#include "ui/workbench/SweepPanel.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMetaObject>
#include <QPainter>
#include <QPen>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QThread>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <exception>

#include "ui/workbench/ParameterScale.h"
#include "ui/workbench/RunsTable.h"

namespace pelorin::workbench {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// The shortest text that reads back as the value, with a "." in any locale.
std::string Number(double v) {
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // the buffer cannot run out and the error code is not looked at.
  char text[64];
  auto* const end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

}  // namespace

std::vector<double> SweepValuesFor(const Algorithm& algorithm, int steps,
                                   std::optional<double> from, std::optional<double> to) {
  const ParameterScale scale = ScaleFor(algorithm);
  const double lo = from.value_or(scale.lo);
  const double hi = to.value_or(scale.hi);
  // Equal ratios need both ends above 0, since no ratio leads away from 0. An own From of 0
  // therefore turns the logarithmic spacing off even for an algorithm whose slider has it.
  return SweepValues(algorithm.parameter, lo, hi, steps, scale.logarithmic && lo > 0 && hi > 0);
}

// A measure that is not defined leaves its field empty instead of showing 0, so a row without any
// measures reads DouglasPeucker,2.5,40,,,, and still has its seven fields. With no series the text
// is the header alone.
std::string SweepCsv(const std::vector<SweepSeries>& series) {
  std::string text =
      "algorithm,parameter,kept,hausdorff,deviation_rms,length_change_percent,"
      "area_change_percent\r\n";
  for (const SweepSeries& s : series) {
    for (const SweepStep& step : s.steps) {
      const RunMeasures& m = step.measures;
      text += std::string(s.algorithm->name) + "," + Number(step.parameter) + "," +
              std::to_string(step.kept) + "," +
              (m.hausdorff.defined ? Number(m.hausdorff.Max().value) : "") + "," +
              (m.deviation.count > 0 ? Number(m.deviation.rms) : "") + "," +
              (m.lengthChangePercent ? Number(*m.lengthChangePercent) : "") + "," +
              (m.areaChangePercent ? Number(*m.areaChangePercent) : "") + "\r\n";
    }
  }
  return text;
}

SweepPanel::SweepPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("panelSweep");
  algorithmList = new QListWidget(this);
  algorithmList->setObjectName("lstSweepAlgorithms");
  // The rows are added in the order of Algorithms(), and Start uses a row's number as the index
  // into it. Sorting or filtering this list would make Start run the wrong algorithms.
  for (const Algorithm& a : Algorithms()) {
    auto* item = new QListWidgetItem(Q(a.name), algorithmList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(a.name == "DouglasPeucker" ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(Q(a.summary));
  }
  algorithmList->setMaximumHeight(110);
  stepsBox = new QSpinBox(this);
  stepsBox->setObjectName("seSweepSteps");
  stepsBox->setRange(1, 1000);
  stepsBox->setValue(100);
  rangeBox = new QCheckBox("Own range", this);
  rangeBox->setToolTip(
      "Unchecked: each algorithm sweeps its slider's range. Checked: every chosen algorithm "
      "sweeps From to To.");
  fromBox = new QDoubleSpinBox(this);
  toBox = new QDoubleSpinBox(this);
  // With two decimals the smallest From above 0 is 0.01. A From of 0 is allowed, but makes
  // SweepValuesFor give up equal ratios.
  for (QDoubleSpinBox* b : {fromBox, toBox}) {
    b->setRange(0, 1e9);
    b->setDecimals(2);
  }
  fromBox->setValue(0.05);
  toBox->setValue(128);
  runButton = new QPushButton("Sweep", this);
  runButton->setObjectName("cmdSweep");
  cancelButton = new QPushButton("Cancel", this);
  cancelButton->setObjectName("cmdSweepCancel");
  cancelButton->setEnabled(false);
  progress = new QProgressBar(this);
  hoverLabel = new QLabel("Hover over a point for its parameter; click it to preview.", this);
  hoverLabel->setObjectName("lblSweepHover");

  chart_ = new QChart;
  chart_->setTitle("Error against kept points");
  // The chart view takes ownership of the chart, so chart_ is not deleted here.
  chartView = new QChartView(chart_, this);
  chartView->setRenderHint(QPainter::Antialiasing);
  chartView->setMinimumSize(360, 260);

  auto* form = new QFormLayout;
  form->addRow("Steps", stepsBox);
  form->addRow(rangeBox);
  form->addRow("From", fromBox);
  form->addRow("To", toBox);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(runButton);
  buttons->addWidget(cancelButton);
  auto* controls = new QVBoxLayout;
  controls->addWidget(algorithmList);
  controls->addLayout(form);
  controls->addLayout(buttons);
  controls->addWidget(progress);
  controls->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(chartView, 1);
  right->addWidget(hoverLabel);
  auto* row = new QHBoxLayout(this);
  row->addLayout(controls);
  row->addLayout(right, 1);

  // Runs from the end of Start to Delivered, so the bar is at most about 50 ms behind while the
  // event loop is free.
  poll_ = new QTimer(this);
  poll_->setInterval(50);
  connect(poll_, &QTimer::timeout, this, &SweepPanel::Poll);
  connect(runButton, &QPushButton::clicked, this, &SweepPanel::RunRequested);
  connect(cancelButton, &QPushButton::clicked, this, &SweepPanel::Cancel);
}

// The worker's last act is to post a call to this panel, so it must have ended before the panel
// goes. QObject's destructor then drops the posted call, and Delivered does not run on a
// half-destroyed panel.
SweepPanel::~SweepPanel() {
  if (thread_ != nullptr) {
    cancel_->store(true);
    thread_->wait();
    delete thread_;
  }
}

// A name that is not in the list is ignored, and an empty vector unchecks every row.
void SweepPanel::CheckAlgorithms(const std::vector<std::string>& names) {
  for (int i = 0; i < algorithmList->count(); ++i) {
    QListWidgetItem* item = algorithmList->item(i);
    bool on = false;
    for (const std::string& n : names) on = on || item->text() == QString::fromStdString(n);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

void SweepPanel::Start(std::vector<TPoint> items, bool closed) {
  // After this a running sweep has been delivered and thread_ is null, so the members below can be
  // replaced without the old worker still using them.
  Cancel();
  struct Job {
    const Algorithm* algorithm;
    std::vector<double> values;
  };
  std::vector<Job> jobs;
  total_ = 0;
  for (int i = 0; i < algorithmList->count(); ++i) {
    if (algorithmList->item(i)->checkState() != Qt::Checked) continue;
    const Algorithm& a = Algorithms()[static_cast<size_t>(i)];
    std::vector<double> values;
    try {
      values = rangeBox->isChecked()
                   ? SweepValuesFor(a, stepsBox->value(), fromBox->value(), toBox->value())
                   : SweepValuesFor(a, stepsBox->value());
    } catch (const std::exception& e) {
      // A range that the algorithm refuses costs only that algorithm its series; the others are
      // still swept.
      emit Message(Q(a.name) + ": " + QString::fromStdString(e.what()));
      continue;
    }
    // Counted before the move in the next line empties values. Two algorithms with 100 values each
    // give a bar of 200.
    total_ += static_cast<int>(values.size());
    jobs.push_back({&a, std::move(values)});
  }
  // Nothing to run: the buttons, the plot and the last series stay as they are.
  if (jobs.empty()) return;
  // Each sweep gets a new flag and new counters, starting at false and 0. The vector gets its full
  // size at once, as atomics cannot be moved to a larger one later.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  finished_ = std::make_shared<std::vector<std::atomic<int>>>(jobs.size());
  progress->setRange(0, total_);
  progress->setValue(0);
  runButton->setEnabled(false);
  cancelButton->setEnabled(true);
  auto cancel = cancel_;
  auto finished = finished_;
  // The worker owns its jobs and points and holds its own references to the flag and the counters,
  // so it reads no member that the GUI thread may change meanwhile.
  thread_ = QThread::create(
      [this, jobs = std::move(jobs), items = std::move(items), closed, cancel, finished] {
        std::vector<SweepSeries> out;
        for (const Job& job : jobs) {
          // The first algorithm's series is delivered however early the
          // cancel comes (with the steps done, perhaps none); later ones
          // only when begun.
          if (cancel->load() && !out.empty()) break;
          // Every pass of the loop adds exactly one series, so out.size() is the index of the
          // current job and of its counter.
          SweepSeries s;
          s.algorithm = job.algorithm;
          // Each algorithm counts its own steps; the bar adds them up.
          SweepControl control{cancel.get(), &(*finished)[out.size()]};
          try {
            s.steps = Sweep(*job.algorithm, items, closed, job.values, control);
          } catch (const std::exception& e) {
            // A value the algorithm refuses (a decimation that leaves fewer
            // than 3 points) ends the series there: the values before it, one
            // by one, are still plotted.
            s.error = e.what();
            // The call that threw returned no steps, so the values are run again singly up to the
            // first one refused. If the 60th of 100 is refused, 59 steps are kept.
            s.steps.clear();
            // These single sweeps get no control, so the cancel flag is checked between them here,
            // and the counter is set to the job's full length afterwards. Without that the bar
            // would stop short of its end.
            for (double v : job.values) {
              if (cancel->load()) break;
              try {
                const std::vector<SweepStep> one = Sweep(*job.algorithm, items, closed, {&v, 1});
                s.steps.push_back(one.at(0));
              } catch (const std::exception&) {
                break;
              }
            }
            (*finished)[out.size()].store(static_cast<int>(job.values.size()));
          }
          out.push_back(std::move(s));
        }
        // Delivered changes widgets, which only the GUI thread may do, so the call is queued to
        // the panel's thread instead of being made here.
        QMetaObject::invokeMethod(
            this, [this, out = std::move(out)]() mutable { Delivered(std::move(out)); },
            Qt::QueuedConnection);
      });
  thread_->start();
  poll_->start();
}

// Blocks the caller until the worker has ended. Without a running sweep it does nothing.
void SweepPanel::Cancel() {
  if (thread_ == nullptr) return;
  cancel_->store(true);
  // The steps under way finish; what was done so far is delivered.
  thread_->wait();
  // The worker's result is still waiting in the event queue. Sending it now runs Delivered before
  // Cancel returns, which Start relies on to find thread_ null.
  QCoreApplication::sendPostedEvents(this);
}

void SweepPanel::Poll() { progress->setValue(FinishedSteps()); }

// Gives 0 before the first sweep. The counters outlive the thread, so Delivered can still read the
// final sum.
int SweepPanel::FinishedSteps() const {
  int n = 0;
  if (finished_)
    for (const std::atomic<int>& c : *finished_) n += c.load();
  return n;
}

void SweepPanel::Delivered(std::vector<SweepSeries> series) {
  // The call is posted shortly before the worker returns, so the thread may still be running here,
  // and a running QThread must not be deleted.
  if (thread_ != nullptr) {
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
  }
  poll_->stop();
  // The timer's last reading may be older than the last steps, so the bar is set once more.
  progress->setValue(FinishedSteps());
  runButton->setEnabled(true);
  cancelButton->setEnabled(false);
  const bool cancelled = cancel_ && cancel_->load();
  // This frees the series that the plotted lines' handlers point to. Plot, later in this call,
  // replaces those lines.
  series_ = std::move(series);
  int steps = 0;
  for (const SweepSeries& s : series_) {
    steps += static_cast<int>(s.steps.size());
    if (!s.error.empty())
      emit Message(Q(s.algorithm->name) + ": " + QString::fromStdString(s.error));
  }
  emit Message(QString(cancelled ? "Sweep cancelled: %1 of %2 steps done" : "Sweep done: %1 steps")
                   .arg(steps)
                   .arg(total_));
  Plot();
  emit Finished();
}

// Distance is the difference in kept points plus the difference in error, in chart units. For a
// mouse at (48, 1.1), a step at (40, 2.0) is 8.9 away and one at (50, 1.0) is 2.1, so the second
// wins. On a tie the earlier step stays; a series without steps gives null.
const SweepStep* SweepPanel::StepAt(const SweepSeries& s, double kept, double y, bool rms) const {
  const SweepStep* best = nullptr;
  double bestDistance = 0;
  for (const SweepStep& step : s.steps) {
    const double v = rms ? step.measures.deviation.rms : step.measures.hausdorff.Max().value;
    const double d = std::abs(step.kept - kept) + std::abs(v - y);
    if (best == nullptr || d < bestDistance) {
      best = &step;
      bestDistance = d;
    }
  }
  return best;
}

void SweepPanel::Plot() {
  // Deletes the old lines together with their hover and click connections.
  chart_->removeAllSeries();
  for (QAbstractAxis* axis : chart_->axes()) {
    // removeAxis hands ownership back to the caller, so the axis has to be deleted here.
    chart_->removeAxis(axis);
    delete axis;
  }
  auto* x = new QValueAxis;
  x->setTitleText("kept points");
  auto* y = new QValueAxis;
  y->setTitleText("px");
  chart_->addAxis(x, Qt::AlignBottom);
  chart_->addAxis(y, Qt::AlignLeft);
  // Starting from 1 keeps the axes' ranges from being empty when there are no steps: they then run
  // from 0 to 1.05.
  double maxX = 1, maxY = 1;
  for (size_t k = 0; k < series_.size(); ++k) {
    const SweepSeries& s = series_[k];
    // Takes run colours 1, 4, 7 and so on. Both lines of an algorithm share the colour, and the
    // RMS one is dashed.
    const QColor colour = RunColour(k * 3 + 1);
    for (bool rms : {false, true}) {
      auto* line = new QLineSeries;
      line->setName(Q(s.algorithm->name) + (rms ? " RMS" : " Hausdorff"));
      QPen pen(colour, 2);
      if (rms) pen.setStyle(Qt::DashLine);
      line->setPen(pen);
      line->setPointsVisible(true);
      for (const SweepStep& step : s.steps) {
        const double v = rms ? step.measures.deviation.rms : step.measures.hausdorff.Max().value;
        line->append(step.kept, v);
        maxX = std::max(maxX, double(step.kept));
        maxY = std::max(maxY, v);
      }
      // A line can be attached to an axis only once both belong to the chart, hence the order.
      chart_->addSeries(line);
      line->attachAxis(x);
      line->attachAxis(y);
      // Points into series_, not to a copy. It holds until the next Delivered, the one place that
      // replaces series_.
      const SweepSeries* series = &s;
      connect(line, &QLineSeries::hovered, this, [this, series, rms](const QPointF& p, bool on) {
        // Leaving a point also raises the signal, with on false; the label then keeps its last
        // text.
        if (!on) return;
        if (const SweepStep* step = StepAt(*series, p.x(), p.y(), rms))
          hoverLabel->setText(QString("%1 %2 %3: %4 kept, Hausdorff %5 px, RMS %6 px")
                                  .arg(Q(series->algorithm->name))
                                  .arg(Q(series->algorithm->parameter.name))
                                  .arg(step->parameter)
                                  .arg(step->kept)
                                  .arg(step->measures.hausdorff.Max().value, 0, 'f', 3)
                                  .arg(step->measures.deviation.rms, 0, 'f', 3));
      });
      // Sends the parameter of the nearest swept step, not one interpolated from the mouse
      // position, so the preview repeats a value that was really run.
      connect(line, &QLineSeries::clicked, this, [this, series, rms](const QPointF& p) {
        if (const SweepStep* step = StepAt(*series, p.x(), p.y(), rms))
          emit PointChosen(series, step->parameter);
      });
    }
  }
  // Leaves 5 percent free beyond the largest value: a maximum of 200 gives an axis up to 210.
  x->setRange(0, maxX * 1.05);
  y->setRange(0, maxY * 1.05);
}

// The picture has the size that the chart has on the screen at the moment.
bool SweepPanel::ExportPng(const QString& path) { return chartView->grab().save(path, "PNG"); }

bool SweepPanel::ExportSvg(const QString& path) {
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setSize(chartView->size());
  // The view box equals the size, so one drawing unit is one pixel of the chart view.
  svg.setViewBox(QRect(QPoint(0, 0), chartView->size()));
  // Pixels, not millimetres at 72 dpi (which a viewer shows a third larger).
  svg.setResolution(96);
  svg.setTitle("Error against kept points");
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  chartView->render(&painter);
  // Ended here and not by the destructor, so that a failure reaches the caller.
  return painter.end();
}

bool SweepPanel::ExportCsv(const QString& path) {
  QFile f(path);
  // Opened without the Text flag, which on Windows would turn the line ends of SweepCsv from CR LF
  // into CR CR LF.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const std::string text = SweepCsv(series_);
  return f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

}  // namespace pelorin::workbench
