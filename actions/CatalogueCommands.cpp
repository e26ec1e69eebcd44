// The generic body of the catalogue rows.

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "actions/CatalogueCommand.h"
#include "actions/Format.h"
#include "actions/Frame.h"
#include "core/Algorithms.h"

namespace pelorin::commands {

// One body serves every row CatalogueRow makes, so the running row's name alone selects the
// algorithm.
void CatalogueAlgorithm(CommandFrame& f) {
  const Algorithm* algorithm = FindAlgorithm(f.Current().name);
  // CatalogueRow copies its names from the catalogue, so this throws only for a row set up by hand
  // under a name the catalogue lacks.
  if (algorithm == nullptr)
    throw std::logic_error("the command " + std::string(f.Current().name) +
                           " has no catalogue entry");
  Workspace& ws = f.ws();
  if (!f.BeginAlgorithmRun(true)) return;

  // value_or tests presence, not value: a given 0 is used as it is.
  const double parameter = f.GivenParameter().value_or(algorithm->parameter.preset);
  const bool closed = f.Checked(CheckSetting::ClosedCurve);
  const std::span<const TPoint> input(ws.pcur.data(), static_cast<size_t>(ws.nPoints));
  const std::vector<TPoint> result =
      f.TimeAlgorithm([&] { return RunAlgorithm(*algorithm, input, parameter, closed); });
  const int count = static_cast<int>(result.size());
  ws.nCount = count;

  // An empty result has no front(), so a default TPoint fills the closing point's place.
  f.Draw(result.data(), count, count > 0 ? result.front() : TPoint{}, [&f](int l, const TPoint& p) {
    if (f.DebugDown()) f.Log(IndexedPointLine("vertices", l, p));
  });
  f.SetInfo(LabelId::Info2, "nCount: " + FormatD(count));
  f.EndAlgorithmRun(result.data(), count,
                    CommandFrame::NoteOf(algorithm->parameter.name, parameter));
}

}  // namespace pelorin::commands
