// Every algorithm on polylines at the 32-bit limits, loaded from a points
// file: results are the defined ones (no overflow, and under the sanitizer
// build no undefined behaviour), and the drawing of each finishes.

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "actions/Commands.h"
#include "actions/FileNames.h"
#include "core/Point.h"
#include "render/Colors.h"
#include "tests/faults/FaultFixture.h"
#include "tests/reference/reference_smoothing.h"

namespace pelorin::faults {
namespace {

using faults::PrintTo;

constexpr int32_t kMax = 2147483647;
constexpr int32_t kMin = -2147483647 - 1;

struct Polyline {
  const char* fault;
  std::vector<TPoint> items;  // separators included
};

std::vector<TPoint> Cycle(const std::vector<TPoint>& pattern, int n) {
  std::vector<TPoint> out;
  for (int i = 0; i < n; ++i) out.push_back(pattern[i % pattern.size()]);
  return out;
}

std::vector<Polyline> Polylines() {
  std::vector<Polyline> rows;
  rows.push_back({"the four corners of the 32-bit plane, repeated",
                  Cycle({{kMax, kMax}, {kMin, kMin}, {kMax, kMin}, {kMin, kMax}, {kMin, 0}}, 49)});
  {
    std::vector<TPoint> ring = ReferenceRing(2021, 60);
    for (size_t i = 0; i < ring.size(); i += 5)
      ring[i] = (i / 5) % 2 ? TPoint{kMax, kMin} : TPoint{kMin, kMax};
    rows.push_back({"ring points with every fifth at a limit", ring});
  }
  {
    std::vector<TPoint> items;
    for (int i = 0; i < 40; ++i) {
      items.push_back(i % 4 == 3 ? kSeparator : TPoint{i % 2 ? kMax : kMin, (i * 7919) % 500});
    }
    rows.push_back({"limit points with a separator after every third", items});
  }
  {
    std::vector<TPoint> ring = ReferenceRing(2021, 200);
    ring[77] = {kMax, kMin};
    rows.push_back({"the default ring with one point at (2^31-1, -2^31)", ring});
  }
  rows.push_back({"every point at (2^31-1, 2^31-1)", Cycle({{kMax, kMax}}, 50)});
  rows.push_back({"every point at (-2^31, -2^31)", Cycle({{kMin, kMin}}, 50)});
  return rows;
}

std::string PointsText(const std::vector<TPoint>& items) {
  std::string text;
  for (const TPoint& p : items) {
    text += IsSeparator(p) ? std::string("--") : std::to_string(p.x) + "," + std::to_string(p.y);
    text += "\r\n";
  }
  return text;
}

// The smoother's plain definition (tests/reference): extended precision,
// rounded after every term, the low 32 bits kept.
std::vector<TPoint> LiteralFir(const std::vector<TPoint>& src, int kernelParam) {
  const int N = static_cast<int>(src.size());
  std::vector<TPoint> out(src.size());
  reference::Convolve(src.data(), N, reference::BuildKernel(std::min(kernelParam, N)), out.data());
  return out;
}

// The first count from N div K upwards that shares no divisor with N.
int LiteralCount(int N, int K) {
  int M = N / K;
  while (M > 0 && std::gcd(N, M) != 1) ++M;
  return M;
}

// A run of an algorithm command: every algorithm of the command table at the
// defaults, and SmoothFIR with its longest window too.
struct AlgorithmRun {
  std::string name;  // the command's name and the KernelParam when it is not the default
  const Command* command;
  int kernelParam;
};

void PrintTo(const AlgorithmRun& run, std::ostream* os) { *os << run.name; }

std::vector<AlgorithmRun> AlgorithmRuns() {
  std::vector<AlgorithmRun> runs;
  const int kernel = SpinBoxOf(SpinSetting::KernelParam).value;
  for (const Command& c : Commands()) {
    if (c.algorithm) runs.push_back({std::string(c.name), &c, kernel});
  }
  runs.push_back({"SmoothFIR128", &CommandNamed("SmoothFIR"), 128});
  return runs;
}

// The result each algorithm must give, from a literal statement of it here
// (LiteralCount, LiteralFir, ...) or from what its result must keep; a
// command without one here is held to what every command is (below).
using ResultCheck =
    std::function<void(const std::vector<TPoint>& in, const Workspace& ws, int kernelParam)>;

const std::map<std::string_view, ResultCheck>& ResultChecks() {
  static const std::map<std::string_view, ResultCheck> checks = {
      {"SmartDecimation",
       [](const std::vector<TPoint>& in, const Workspace& ws, int K) {
         const int M = LiteralCount(static_cast<int>(in.size()), K);
         ASSERT_EQ(ws.nCount, M);
         // Every output is a mean of inputs, rounded half up: it lies between
         // their least and one past their greatest, which a 32-bit sum would break.
         int32_t loX = kMax, hiX = kMin, loY = kMax, hiY = kMin;
         for (const TPoint& p : in) {
           loX = std::min(loX, p.x), hiX = std::max(hiX, p.x);
           loY = std::min(loY, p.y), hiY = std::max(hiY, p.y);
         }
         for (int j = 0; j < M; ++j) {
           EXPECT_TRUE(ws.pout[j].x >= loX && ws.pout[j].x <= hiX + 1LL)
               << j << ": " << ws.pout[j].x;
           EXPECT_TRUE(ws.pout[j].y >= loY && ws.pout[j].y <= hiY + 1LL)
               << j << ": " << ws.pout[j].y;
           EXPECT_EQ(ws.pcur[j], ws.pout[j]) << j;
         }
       }},
      {"DouglasPeucker",
       [](const std::vector<TPoint>& in, const Workspace& ws, int) {
         const int N = static_cast<int>(in.size());
         const int count = ws.nCount;
         ASSERT_GE(count, 2);
         ASSERT_LE(count, N);
         EXPECT_EQ(ws.indexes[0], 0);
         EXPECT_EQ(ws.indexes[count - 1], N - 1);
         for (int l = 0; l < count; ++l) {
           if (l > 0) {
             EXPECT_LT(ws.indexes[l - 1], ws.indexes[l]) << l;
           }
           EXPECT_EQ(ws.pcur[l], in[ws.indexes[l]]) << l;
         }
       }},
      {"SmoothFIR",
       [](const std::vector<TPoint>& in, const Workspace& ws, int K) {
         const std::vector<TPoint> want = LiteralFir(in, K);
         ASSERT_EQ(ws.nCount, static_cast<int>(in.size()));
         for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(ws.pcur[i], want[i]) << i;
       }},
      {"SmoothFFT",
       [](const std::vector<TPoint>& in, const Workspace& ws, int) {
         // Nothing but noise falls under the threshold, so the inverse gives the
         // input back; the half-up rounding then lifts negative integers by one.
         ASSERT_EQ(ws.nCount, static_cast<int>(in.size()));
         for (size_t i = 0; i < in.size(); ++i) {
           const TPoint want{in[i].x < 0 ? in[i].x + 1 : in[i].x,
                             in[i].y < 0 ? in[i].y + 1 : in[i].y};
           EXPECT_EQ(ws.pcur[i], want) << i;
         }
       }},
  };
  return checks;
}

class ExtremeCoordinates
    : public FaultTest,
      public ::testing::WithParamInterface<std::tuple<Polyline, AlgorithmRun>> {
 protected:
  // Loads the polyline through a points file; ResetPoints draws it.
  void LoadPolyline(const std::vector<TPoint>& items) {
    ASSERT_EQ(ErrorOf([&] { Drop(Input("limits.txt", PointsText(items))); }), "<no error>");
    ASSERT_TRUE(host.messages.empty());
    ASSERT_EQ(program.ws().nCount, static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) ASSERT_EQ(program.ws().pcur[i], items[i]) << i;
  }
};

TEST_P(ExtremeCoordinates, DefinedResultAndTheDrawingFinishes) {
  const auto& [line, run] = GetParam();
  const std::vector<TPoint>& in = line.items;
  LoadPolyline(in);
  host.checks[CheckSetting::AutoMode] = false;
  host.spins[SpinSetting::FilterThresh] = 10;
  host.spins[SpinSetting::KernelParam] = run.kernelParam;

  const std::string error = ErrorOf([&] { program.Run(*run.command); });
  const auto check = ResultChecks().find(run.command->name);
  if (check != ResultChecks().end()) check->second(in, program.ws(), run.kernelParam);
  EXPECT_EQ(error, "<no error>");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_GE(program.ws().nCount, 0);
  // Chaikin doubles the count with every cut, as far as the workspace holds;
  // every other algorithm keeps or drops items.
  const bool grows = run.command->name == "Chaikin";
  EXPECT_LE(program.ws().nCount, grows ? kCapacity : static_cast<int>(in.size()));
  EXPECT_TRUE(IsRegularFile(box.ExePath("vertices.txt")));
}

std::string ExtremeName(const ::testing::TestParamInfo<std::tuple<Polyline, AlgorithmRun>>& info) {
  return test_support::IdentifierOf(std::get<0>(info.param).fault) + "_" +
         std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Limits, ExtremeCoordinates,
                         ::testing::Combine(::testing::ValuesIn(Polylines()),
                                            ::testing::ValuesIn(AlgorithmRuns())),
                         ExtremeName);

// ---------------------------------------------------------------- figures

// Concrete results at the limits, worked out by hand from each algorithm's
// arithmetic (the rounding and 32-bit wrap each row names).
struct FigureCase {
  const char* fault;
  std::vector<TPoint> items;
  const char* command;
  int kernelParam;
  std::vector<TPoint> result;  // the committed polyline
};

const FigureCase kFigures[] = {
    {"FIR M 2 at 2^31-1: 1073741824 + 1073741823.5 rounds to 2^31, whose low 32 bits are -2^31",
     Cycle({{kMax, kMax}}, 3), "SmoothFIR", 2, Cycle({{kMin, kMin}}, 3)},
    {"FIR M 2 at -2^31: -1073741823 + -1073741824 + 0.5 truncates to -2147483646",
     Cycle({{kMin, kMin}}, 3), "SmoothFIR", 2, Cycle({{-2147483646, -2147483646}}, 3)},
    {"the mean -2^31 plus 0.5 truncates to -2147483647", Cycle({{kMin, kMin}}, 11),
     "SmartDecimation", 2, Cycle({{-2147483647, -2147483647}}, 5)},
    {"the mean 2^31-1 stays 2^31-1", Cycle({{kMax, kMax}}, 11), "SmartDecimation", 2,
     Cycle({{kMax, kMax}}, 5)},
    {"a constant -2^31 comes back as -2^31 + 0.5 truncated", Cycle({{kMin, kMin}}, 16), "SmoothFFT",
     2, Cycle({{-2147483647, -2147483647}}, 16)},
    {"points on one line across the whole plane have distance 0",
     {{kMin, kMin}, {0, 0}, {2147483646, 2147483646}},
     "DouglasPeucker",
     2,
     {{kMin, kMin}, {2147483646, 2147483646}}},
    {"the apex of a plane-sized triangle lies 2^32 from its base",
     {{kMin, kMin}, {0, kMax}, {kMax, kMin}},
     "DouglasPeucker",
     2,
     {{kMin, kMin}, {0, kMax}, {kMax, kMin}}},
    {"one unit off a chord 2^32 long is 0.7 pixels: below tolerance 2, not split",
     {{kMin, kMin}, {1, 0}, {kMax, kMax}},
     "DouglasPeucker",
     2,
     {{kMin, kMin}, {kMax, kMax}}},
    // The catalogue rows run with their preset (KernelParam is not theirs).
    {"Chaikin with no cut that fits (16385 points) returns the items: rounding them would move "
     "-4 to -3",
     Cycle({{-4, -4}, {-9, 2}}, 16385), "Chaikin", 2, Cycle({{-4, -4}, {-9, 2}}, 16385)},
    {"a moving average of -2^31 is -2^31 + 0.5 truncated", Cycle({{kMin, kMin}}, 5),
     "SmoothMovingAverage", 2, Cycle({{-2147483647, -2147483647}}, 5)},
    {"a running median rounds nothing: -2^31 stays",
     Cycle({{kMin, kMin}, {kMax, kMax}}, 6),
     "SmoothMedian",
     2,
     {{kMin, kMin}, {kMax, kMax}, {kMin, kMin}, {kMax, kMax}, {kMin, kMin}, {kMax, kMax}}},
    {"a triangle across the plane has a doubled area past 2^64: it stays, not wrapped to small",
     {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}},
     "VisvalingamWhyatt",
     2,
     {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}}},
    {"closed (as at start), out and back along one line across the plane: the chord over (0, 0) "
     "would overlap the way back, so (0, 0) stays",
     {{kMin, kMin}, {0, 0}, {2147483646, 2147483646}},
     "TopologyPreservingDP",
     2,
     {{kMin, kMin}, {0, 0}, {2147483646, 2147483646}}},
};

class ExtremeFigures : public FaultTest, public ::testing::WithParamInterface<FigureCase> {};

TEST_P(ExtremeFigures, GiveTheDefinedResult) {
  const FigureCase& c = GetParam();
  ASSERT_EQ(ErrorOf([&] { Drop(Input("limits.txt", PointsText(c.items))); }), "<no error>");
  host.checks[CheckSetting::AutoMode] = false;
  host.spins[SpinSetting::FilterThresh] = 10;
  host.spins[SpinSetting::KernelParam] = c.kernelParam;
  ASSERT_EQ(ErrorOf([&] { program.Run(c.command); }), "<no error>");
  ASSERT_EQ(program.ws().nCount, static_cast<int>(c.result.size()));
  for (size_t i = 0; i < c.result.size(); ++i) EXPECT_EQ(program.ws().pcur[i], c.result[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Limits, ExtremeFigures, ::testing::ValuesIn(kFigures), RowName());

// Lines from the surface to the limits are clipped, not dropped: the pixels
// where they cross the surface are drawn.
TEST_F(FaultTest, LinesToTheLimitsCrossTheSurface) {
  host.checks[CheckSetting::Vertices] = false;
  const std::string text = "250,250\n2147483647,250\n250,250\n-2147483648,-2147483648\n";
  ASSERT_EQ(ErrorOf([&] { Drop(Input("rays.txt", text)); }), "<no error>");
  const QImage& image = program.surface().Image();
  for (int x : {251, 300, 400, 499})
    EXPECT_TRUE(AnyColourNear(image, x, 250, 0, clGreen)) << "x " << x;
  // The ray to (-2^31, -2^31) has slope 1 exactly.
  for (int d : {0, 100, 200, 249})
    EXPECT_TRUE(AnyColourNear(image, d, d, 1, clGreen)) << "at " << d;
  EXPECT_FALSE(AnyColourNear(image, 400, 100, 3, clGreen));
}

}  // namespace
}  // namespace pelorin::faults
