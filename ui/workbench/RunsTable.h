#pragma once
// The workbench's table of the session's runs: one row per recorded run
// (runs.csv's rows), with a swatch of the colour the view overlays it in.
// Sortable by any column; selecting rows asks the view to overlay them.

#include <QColor>
#include <QString>
#include <QTableWidget>
#include <vector>

#include "actions/RunJudge.h"

namespace pelorin::workbench {

// The colour of the session's run number `index` (from 0).
QColor RunColour(size_t index);

class RunsTable : public QTableWidget {
  Q_OBJECT

 public:
  explicit RunsTable(QWidget* parent = nullptr);

  // Adds the runs not shown yet (the session only grows).
  void Refresh(const std::vector<SessionRun>& session);
  // The session indexes of the selected rows, in session order.
  std::vector<size_t> SelectedRuns() const;
  // The column titles, as shown.
  static QStringList Titles();

 private:
  size_t shown_ = 0;
};

// The session's runs as a CSV file of runs.csv's columns (its header, then
// one row per run): the runs table exported. Throws PlatformError with the
// path and the reason when it cannot be written.
void ExportRuns(const std::vector<SessionRun>& session, const std::string& path);

}  // namespace pelorin::workbench
