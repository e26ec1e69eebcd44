/*
 * Turns the measures of one run into a single line of text, and holds the fixed tooltips that
 * explain that line and the overlay. MeasuresText collects the figures the run has as separate
 * parts and joins them at the end, so a figure left out leaves no stray separator. Signed and
 * Count word single figures; nothing here measures or keeps state.
 */
#include "actions/RunJudge.h"

#include <vector>

#include "actions/Format.h"

namespace pelorin {

namespace {

// Fixed notation with a sign on a positive figure; a figure that rounds to
// zero has none ("0.0", never "-0.0").
std::string Signed(double v, int decimals) {
  // Rounding comes first and the zero test reads the text, so -0.04 at one decimal is judged as
  // "-0.0" and comes back as "0.0".
  std::string s = FormatFixed(v, decimals);
  const bool zero = s.find_first_not_of("-0.") == std::string::npos;
  if (zero) return s[0] == '-' ? s.substr(1) : s;
  return v > 0 ? "+" + s : s;
}

std::string Count(long long n, const char* one, const char* many) {
  return FormatD(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string MeasuresText(const RunMeasures& m) {
  std::vector<std::string> parts;
  const HausdorffDistance& h = m.hausdorff;
  if (h.defined) {
    parts.push_back("Hausdorff " + FormatFixed(h.Max().value, 2) + " px (" +
                    FormatFixed(h.inputToResult.value, 2) + " / " +
                    FormatFixed(h.resultToInput.value, 2) + ")");
  } else {
    parts.emplace_back("Hausdorff: none (one curve is empty)");
  }
  // With a count of 0 there is nothing to average, so both figures are left out.
  if (m.deviation.count > 0) {
    parts.push_back("mean " + FormatFixed(m.deviation.mean, 2));
    parts.push_back("rms " + FormatFixed(m.deviation.rms, 2));
  }
  // The test is whether a value is present, not whether it is nonzero: a change of exactly 0 still
  // reads "length 0.0 %".
  if (m.lengthChangePercent) parts.push_back("length " + Signed(*m.lengthChangePercent, 1) + " %");
  if (m.areaChangePercent) parts.push_back("area " + Signed(*m.areaChangePercent, 1) + " %");
  const SelfCrossings& c = m.resultCrossings;
  if (c.capped) {
    // The count stopped there; the touchings were not counted.
    parts.push_back("\u2265" + FormatD(c.crossings) + " crossings");
  } else {
    parts.push_back(Count(c.crossings, "crossing", "crossings"));
    if (c.touchings > 0) parts.push_back(Count(c.touchings, "touching", "touchings"));
  }

  std::string text;
  for (const std::string& p : parts) {
    if (!text.empty()) text += " \u00b7 ";
    text += p;
  }
  return text;
}

// The tooltip below spells the cap out as literal text, so changing the constant alone stops the
// build here.
static_assert(kMeasuredCrossingCap == 10000, "the tooltip names the cap");

// The header's extern declaration gives this const external linkage; without it the name would be
// local to this file.
const std::string_view kMeasuresTip =
    "How far the last run's result strays from its input, both taken as the command draws them "
    "(strokes split at separators where it honours them, the closing line when chkClosedCurve is "
    "checked).\n"
    "Hausdorff: the largest distance from a point of one curve to the other curve, over every "
    "point of the "
    "segments, not only the vertices; certified to within 0.01 px. In brackets: input to result / "
    "result to "
    "input.\n"
    "mean, rms: the mean and the root mean square of the distances from the input's vertices to "
    "the result "
    "curve.\n"
    "length, area: the change of the total length and of the enclosed area (closed curves only), "
    "in percent "
    "of the input's.\n"
    "crossings: pairs of segments of the result, not following each other, that cross at a point "
    "inside both; "
    "touchings: pairs that meet without crossing (an end on the other, a shared vertex, an "
    "overlap). Crossings are counted up to 10000: \u201c\u226510000 crossings\u201d says the count "
    "stopped there, and the touchings are then not counted.\n"
    "Every run is also recorded in runs.csv beside the program.";

const std::string_view kOverlayTip =
    "Overlay: the last run's input in light gray and, in red, the segment that realises the "
    "Hausdorff "
    "distance (painted over the image area only: snapshots and the colour probe do not see it)";

}  // namespace pelorin
