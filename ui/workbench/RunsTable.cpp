/*
 * Shows the session's runs as a sortable table, tells which are selected and writes the session
 * out as text. Refresh appends a row for each run beyond shown_, the number already in the table.
 * Sorting moves rows about, so a row's position says nothing of its run; the first cell carries
 * the run's index in the session, and SelectedRuns reads it back from there.
 */
#include "ui/workbench/RunsTable.h"

#include <QHeaderView>
#include <QTableWidgetItem>
#include <algorithm>
#include <string>

#include "io/FileReplace.h"
#include "io/RunLog.h"

namespace pelorin::workbench {

namespace {

// A number that sorts as a number; empty when the figure does not exist.
QTableWidgetItem* NumberItem(std::optional<double> v, int decimals) {
  auto* item = new QTableWidgetItem;
  if (v) {
    // Stored as a rounded double, which is both shown and sorted by: 1.23456 at 4 decimals becomes
    // 1.2346. The tooltip keeps 17 digits, enough to give back the exact double.
    item->setData(Qt::DisplayRole, QString::number(*v, 'f', decimals).toDouble());
    item->setData(Qt::ToolTipRole, QString::number(*v, 'g', 17));
  }
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// A count that sorts by its number, shown "≥10000" when it stopped at the cap
// (it sorts as the cap, above every exact count, which lies below it).
class CountItem : public QTableWidgetItem {
 public:
  explicit CountItem(const SelfCrossings& c) {
    const auto n = static_cast<qlonglong>(c.crossings);
    // The shown text would sort as text, with "10" before "9", so operator< compares this number
    // instead. Both items need the role, so the column should hold CountItems only.
    setData(Qt::UserRole, n);
    setData(Qt::DisplayRole, c.capped ? QString("\u2265%1").arg(n) : QString::number(n));
    setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  bool operator<(const QTableWidgetItem& other) const override {
    return data(Qt::UserRole).toLongLong() < other.data(Qt::UserRole).toLongLong();
  }
};

// An undefined distance becomes an empty cell, not a number that could be read as a perfect match.
std::optional<double> Defined(const HausdorffDistance& h) {
  return h.defined ? std::optional<double>(h.Max().value) : std::nullopt;
}

}  // namespace

// Index 0 gives hue 20, 1 gives 157, 2 gives 294 and 3 wraps round to 71. As 137 and 360 share no
// factor, a hue first repeats at index 360.
QColor RunColour(size_t index) {
  // Hues a golden angle apart: neighbours differ, and none is the view's gray.
  const int hue = static_cast<int>((index * 137 + 20) % 360);
  return QColor::fromHsv(hue, 220, 200);
}

// The order here is the column order: Refresh fills columns 0 to 13 by number, so a title added or
// moved needs its setItem changed too.
QStringList RunsTable::Titles() {
  return {"",          "#",           "Command", "Parameter", "Value",  "In",        "Out",
          "Hausdorff", "vs original", "RMS",     "Length %",  "Area %", "Crossings", "ms"};
}

RunsTable::RunsTable(QWidget* parent) : QTableWidget(parent) {
  setObjectName("tblRuns");
  setColumnCount(static_cast<int>(Titles().size()));
  setHorizontalHeaderLabels(Titles());
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(true);
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  setToolTip(
      "Every run of this session. Click a title to sort; select rows to overlay their results in "
      "the view. Hausdorff: against the run's input; vs original: against the chain's first "
      "input.");
}

// Expects a session that only grows at its end. Rows already shown are not updated, and a session
// of the same length or shorter changes nothing.
void RunsTable::Refresh(const std::vector<SessionRun>& session) {
  if (shown_ >= session.size()) return;
  // Rows go in unsorted, then the table sorts again as it was.
  setSortingEnabled(false);
  // With sorting on, filling a cell of the sorted column could move the row at once, and the cells
  // after it would land in another run's row.
  for (; shown_ < session.size(); ++shown_) {
    const RunLogRow& r = session[shown_].row;
    const int row = rowCount();
    insertRow(row);
    auto* swatch = new QTableWidgetItem;
    swatch->setBackground(RunColour(shown_));
    swatch->setData(Qt::UserRole, static_cast<qulonglong>(shown_));
    setItem(row, 0, swatch);
    auto* number = new QTableWidgetItem;
    // Stored as an int, so that run 10 sorts after run 9.
    number->setData(Qt::DisplayRole, static_cast<int>(shown_ + 1));
    setItem(row, 1, number);
    setItem(row, 2, new QTableWidgetItem(QString::fromStdString(r.command)));
    setItem(row, 3, new QTableWidgetItem(QString::fromStdString(r.parameterName)));
    setItem(row, 4, NumberItem(r.parameterValue, 4));
    setItem(row, 5, NumberItem(r.inputCount, 0));
    setItem(row, 6, NumberItem(r.outputCount, 0));
    setItem(row, 7, NumberItem(Defined(r.measures.hausdorff), 4));
    setItem(row, 8, NumberItem(Defined(r.againstOriginal.hausdorff), 4));
    // Without any deviation counted there is no RMS, and the cell stays empty.
    setItem(
        row, 9,
        NumberItem(r.measures.deviation.count > 0 ? std::optional<double>(r.measures.deviation.rms)
                                                  : std::nullopt,
                   4));
    setItem(row, 10, NumberItem(r.measures.lengthChangePercent, 4));
    setItem(row, 11, NumberItem(r.measures.areaChangePercent, 4));
    setItem(row, 12, new CountItem(r.measures.resultCrossings));
    setItem(row, 13, NumberItem(r.commandMs, 3));
  }
  setSortingEnabled(true);
}

std::vector<size_t> RunsTable::SelectedRuns() const {
  std::vector<size_t> runs;
  for (int row = 0; row < rowCount(); ++row) {
    const QTableWidgetItem* swatch = item(row, 0);
    // Selection goes by whole rows, so the first cell stands for its row.
    if (swatch != nullptr && swatch->isSelected())
      runs.push_back(static_cast<size_t>(swatch->data(Qt::UserRole).toULongLong()));
  }
  // Back into session order, whatever the table is sorted by: selected rows showing runs 4, 0 and
  // 2 give 0, 2, 4.
  std::sort(runs.begin(), runs.end());
  return runs;
}

// Writes every run in session order, whatever the table's sorting or selection; an empty session
// gives the header alone. The text is complete before ReplaceFile is called.
void ExportRuns(const std::vector<SessionRun>& session, const std::string& path) {
  std::string text = RunLogHeader();
  for (const SessionRun& run : session) text += FormatRunLogRow(run.row);
  ReplaceFile(path, text);
}

}  // namespace pelorin::workbench
