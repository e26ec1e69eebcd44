// The command table. A row per push button, in the order the window creates
// them (which is also the order Tab walks them), then the catalogue rows,
// made from the catalogue. The bodies live in the commands file of their kind.

#include "actions/Commands.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "actions/CatalogueCommand.h"
#include "core/Algorithms.h"
#include "render/Colors.h"

namespace pelorin {

namespace commands {
// These are declared here because the table below needs their addresses. Each has the signature of
// Command::body, so a row can hold it as a plain function pointer. Change a body's parameters in
// its own file and its declaration here must follow: the table would still compile against the old
// signature, and the mismatch would show up only when linking.
void InitFromFile(CommandFrame& f);     // CurveCommands.cpp
void InitRandom(CommandFrame& f);       // CurveCommands.cpp
void ResetPoints(CommandFrame& f);      // CurveCommands.cpp
void Stop(CommandFrame& f);             // Frame.cpp
void SmartDecimation(CommandFrame& f);  // SimplifyCommands.cpp
void DouglasPeucker(CommandFrame& f);   // SimplifyCommands.cpp
void SmoothFIR(CommandFrame& f);        // SmoothCommands.cpp
void SmoothFFT(CommandFrame& f);        // SmoothCommands.cpp
}  // namespace commands

namespace {

using Kind = SnapshotRule::Kind;

// The two drawing styles of the results: strokes (separators lift the pen,
// a random colour per point) and the smoothers' closed curves.
constexpr DrawStyle Strokes(TColor pen) {
  // The pen is the one thing that varies among the rows drawn this way. The marker offsets are
  // added to a vertex's coordinates: with -2 and 2, a vertex at (100, 50) gets its marker in the
  // box from (98, 48) to (102, 52). ResetPoints spells out its own style instead of using this
  // one, since its box starts at -1.
  return DrawStyle{.pen = pen,
                   .random = RandomColours::PerPoint,
                   .clearBrush = true,
                   .honourSeparators = true,
                   .markerLow = -2,
                   .markerHigh = 2};
}
// With honourSeparators off, a (-1, -1) item would be joined into the line like any other point,
// so this style suits only results that are one unbroken curve. Leaving the brush uncleared turns
// the vertex markers into filled discs, where Strokes gives rings.
constexpr DrawStyle kSmoothed{.pen = clBlue,
                              .random = RandomColours::OnePerRun,
                              .clearBrush = false,
                              .honourSeparators = false,
                              .markerLow = -2,
                              .markerHigh = 2};

// The catalogue rows: run without pumping (each takes milliseconds), drawn
// with separators lifting the pen, since every algorithm beyond the four
// works on each stroke alone. Simplifiers in maroon strokes, smoothers in
// blue.
constexpr TColor kCatalogueSimplifierPen = PackRGB(0x80, 0x00, 0x00);
// The rings flag switches the brush and the colouring together. When true, the result equals
// Strokes(pen). When false with clBlue, it differs from kSmoothed in one field only: separators
// still lift the pen, so a smoothed curve of several strokes isn't joined up across the gaps.
constexpr DrawStyle CatalogueStyle(TColor pen, bool rings) {
  return DrawStyle{.pen = pen,
                   .random = rings ? RandomColours::PerPoint : RandomColours::OnePerRun,
                   .clearBrush = rings,
                   .honourSeparators = true,
                   .markerLow = -2,
                   .markerHigh = 2};
}

// Static, so that the rows made from it may hold it.
const std::initializer_list<SettingRead> kCatalogueReads = {
    {CheckSetting::ClosedCurve,
     "the curve runs back from its last item to its first (one stroke only)"},
    SettingRead::SeedText("recorded with the run in runs.csv")};
// An initializer_list refers to an array it doesn't own, and copying it copies only that
// reference. At namespace scope the array lasts as long as the program; a braced list written
// inside CatalogueRow would be gone once the row was returned, leaving the row's shows dangling.
const std::initializer_list<LabelId> kCatalogueShows = {LabelId::Info1, LabelId::Info2,
                                                        LabelId::Measures};

// The row's name, summary and caption are string views, so they don't keep the catalogue's text
// alive: that text has to outlast the table. The parameter box is left unset, which is why the
// body takes its parameter from the caller or from the preset and not from a spin box.
Command CatalogueRow(const Algorithm& a) {
  // This one test decides both how the snapshot is named and how the result is drawn. Whatever
  // isn't a Simplifier takes the smoother's branch, so a further AlgorithmKind would be named by
  // seed and drawn in blue until it got a case of its own.
  const bool simplifier = a.kind == AlgorithmKind::Simplifier;
  // The empty button name makes HasButton() false, so the zero rectangle is never used for a
  // button. The empty text in the snapshot rule makes SnapshotName derive the prefix from the
  // row's name: a simplifier row called Abc with 120 result points gives zzzAbc-120.bmp.
  return Command{
      .name = a.name,
      .summary = a.summary,
      .body = &commands::CatalogueAlgorithm,
      .guarded = true,
      .button = {},
      .rect = {0, 0, 0, 0},
      .caption = a.name,
      .reads = kCatalogueReads,
      .shows = kCatalogueShows,
      .algorithm = true,
      // zzz<name>-<count>.bmp for a simplifier, zzz<name>-<seed>.bmp for a smoother
      .snapshot = {simplifier ? Kind::Count : Kind::SeedText, {}},
      .style = simplifier ? CatalogueStyle(kCatalogueSimplifierPen, true)
                          : CatalogueStyle(clBlue, false),
      .pumps = false,
  };
}

}  // namespace

// The span looks into a static vector that is filled once and not changed afterwards, so the span,
// its rows and references to them stay valid between calls. Both tables are function statics,
// which the language initialises a single time even if several threads arrive together; the button
// rows must come first because the second table is built from them.
std::span<const Command> Commands() {
  // Made on first use: tests and benchmarks build their lists from it while
  // their own statics are set up.
  static const Command kCommands[] = {
      {.name = "InitFromFile",
       .summary =
           "Loads the dropped file, or points.txt beside the program: a points file, or a JPEG or "
           "BMP picture as the backdrop",
       .body = &commands::InitFromFile,
       .guarded = true,
       .button = "cmdInitFromFile",
       .rect = {160, 10, 111, 36},
       .caption = "InitFromFile (P)",
       .reads = {{SpinSetting::NumPoints,
                  "set to the number of items a points file holds, then read back to draw them"}},
       .shows = {LabelId::DataSet, LabelId::Info1, LabelId::Info2, LabelId::Info3,
                 LabelId::Measures},
       .algorithm = false,
       .snapshot = {},  // a points file is drawn by ResetPoints, which writes its snapshot
       .style = std::nullopt,
       .pumps = true},
      {.name = "InitRandom",
       .summary = "Makes a new bumpy test ring and draws it",
       .body = &commands::InitRandom,
       .guarded = true,
       .button = "cmdInitRandom",
       .rect = {160, 55, 111, 36},
       .caption = "InitRandom",
       .reads = {{CheckSetting::Randomize, "a clock-based seed instead of the typed one"},
                 SettingRead::SeedText("the seed: a decimal, or hex after $ or 0x, integer (2021 "
                                       "when it is none); written back"),
                 {SpinSetting::NumPoints, "points of the ring"},
                 {SpinSetting::BLRadius, "base radius of the ring, in pixels"},
                 {SpinSetting::RndRange, "largest random change of a point's radius, in pixels"}},
       .shows = {LabelId::Info1, LabelId::Info2, LabelId::Info3, LabelId::Measures},
       .algorithm = false,
       .snapshot = {},  // drawn by ResetPoints, which writes its snapshot
       .style = std::nullopt,
       .pumps = true},
      {.name = "ResetPoints",
       .summary = "Draws the input polyline again and makes it the current one",
       .body = &commands::ResetPoints,
       .guarded = true,
       .button = "cmdResetDraw",
       .rect = {285, 10, 96, 36},
       .caption = "ResetPoints",
       .reads = {{SpinSetting::NumPoints, "points of the input drawn and made current"}},
       .shows = {LabelId::Measures},  // emptied: a new input
       .algorithm = false,
       .snapshot = {Kind::Fixed, kPolylineSnapshot},
       .style = DrawStyle{.pen = clGreen,
                          .random = RandomColours::PerPoint,
                          .clearBrush = true,
                          .honourSeparators = true,
                          .markerLow = -1,
                          .markerHigh = 2},
       .pumps = true},
      {.name = "STOP",
       .summary = "Stops the running command at its next pump (also the Esc key)",
       .body = &commands::Stop,
       .guarded = false,
       .button = "cmdSTOP",
       .rect = {285, 100, 96, 36},
       .caption = "STOP",
       .reads = {},
       .shows = {},
       .algorithm = false,
       .snapshot = {},
       .style = std::nullopt,
       .pumps = false},
      {.name = "SmartDecimation",
       .summary = "Averages the polyline down to fewer points, repeating while AutoMode allows",
       .body = &commands::SmartDecimation,
       .guarded = true,
       .button = "cmdSmartDecimation",
       .rect = {395, 10, 126, 36},
       .caption = "SmartDecimation",
       .reads = {{SpinSetting::KernelParam,
                  "reduction factor: the point count is divided by it, then made coprime"},
                 {SpinSetting::NumPoints,
                  "the input count the reduction percentage is measured against"},
                 {CheckSetting::AutoMode,
                  "repeats on its own result while the reduction is below the limit"},
                 {CheckSetting::SafeLimit, "the limit is SafePercent (unchecked: 95 %)"},
                 {SpinSetting::SafePercent,
                  "the reduction percentage at which the repetition stops"},
                 SettingRead::SeedText("recorded with each run in runs.csv")},
       .shows = {LabelId::Info1, LabelId::Info2, LabelId::Info3, LabelId::Measures},
       .algorithm = true,
       .snapshot = {Kind::Count, kSmartDecimationSnapshotPrefix},
       .style = Strokes(clRed),
       .pumps = true,
       .parameterBox = SpinSetting::KernelParam},
      {.name = "DouglasPeucker",
       .summary = "Keeps only the vertices a Douglas-Peucker split needs",
       .body = &commands::DouglasPeucker,
       .guarded = true,
       .button = "cmdDouglasPeucker",
       .rect = {395, 55, 126, 36},
       .caption = "DouglasPeucker",
       .reads = {{SpinSetting::KernelParam,
                  "tolerance in pixels: how far a dropped point may lie from the kept line"},
                 SettingRead::SeedText("recorded with the run in runs.csv")},
       .shows = {LabelId::Info1, LabelId::Info2, LabelId::Measures},
       .algorithm = true,
       .snapshot = {Kind::Count, kDouglasPeuckerSnapshotPrefix},
       .style = Strokes(clPurple),
       .pumps = true,
       .parameterBox = SpinSetting::KernelParam},
      {.name = "SmoothFIR",
       .summary =
           "Smooths with a circular window of power-of-two weights; shows the count in info 2",
       .body = &commands::SmoothFIR,
       .guarded = true,
       .button = "cmdSmoothFIR",
       .rect = {705, 10, 106, 36},
       .caption = "SmoothFIR",
       .reads = {{SpinSetting::KernelParam, "window length in points (at most the point count)"},
                 SettingRead::SeedText(
                     "names the snapshot, exactly as typed; recorded with the run in runs.csv")},
       .shows = {LabelId::Info2, LabelId::Measures},
       .algorithm = true,
       .snapshot = {Kind::SeedText, {}},  // zzzSmoothFIR-<seed>.bmp, by the name
       .style = kSmoothed,
       .pumps = false,
       .parameterBox = SpinSetting::KernelParam},
      {.name = "SmoothFFT",
       .summary = "Smooths through the direct Fourier transform, removing weak coefficients; shows "
                  "the spectrum's "
                  "statistics in info 4 and leaves info 2 alone",
       .body = &commands::SmoothFFT,
       .guarded = true,
       .button = "cmdSmoothFFT",
       .rect = {705, 85, 106, 36},
       .caption = "SmoothFFT",
       .reads = {{SpinSetting::FilterThresh, "coefficients with a smaller magnitude are removed"},
                 SettingRead::SeedText(
                     "names the snapshot, exactly as typed; recorded with the run in runs.csv")},
       .shows = {LabelId::Info4, LabelId::Measures},
       .algorithm = true,
       .snapshot = {Kind::SeedText, {}},  // zzzSmoothFFT-<seed>.bmp, by the name
       .style = kSmoothed,
       .pumps = false,
       .parameterBox = SpinSetting::FilterThresh},
  };
  // Copying a Command into the vector copies its initializer lists as references to the arrays
  // made for kCommands. That table therefore has to stay static: as an ordinary local it would
  // take the arrays with it and leave reads and shows dangling in every copied button row.
  static const std::vector<Command> kAll = [] {
    std::vector<Command> all(std::begin(kCommands), std::end(kCommands));
    for (const Algorithm& a : Algorithms()) {
      // A catalogue entry that already has a button row is skipped, so its name appears once and
      // keeps the button row's own body and settings. With the 8 button rows and a catalogue of 10
      // entries, 4 of them named like a button row, the table ends up with 8 + 6 = 14 rows.
      bool hasRow = false;
      // The comparison is exact, case included: an entry spelled differently from its button row
      // would get a second row. Since |= only ever sets the flag, a match survives the rows
      // compared after it.
      for (const Command& c : kCommands) hasRow |= c.name == a.name;
      if (!hasRow) all.push_back(CatalogueRow(a));
    }
    return all;
  }();
  return kAll;
}

// The match is exact, so "stop" doesn't find STOP. If two rows shared a name the earlier one would
// win, which puts button rows ahead of catalogue rows.
const Command& CommandNamed(std::string_view name) {
  for (const Command& c : Commands()) {
    if (c.name == name) return c;
  }
  throw std::out_of_range("no command is named \"" + std::string(name) + "\"");
}

}  // namespace pelorin
