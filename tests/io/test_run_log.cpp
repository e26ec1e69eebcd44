#include "io/RunLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/CurveMeasures.h"
#include "core/DrawnCurve.h"
#include "tests/support/Csv.h"
#include "tests/support/LocaleScope.h"

namespace pelorin {
namespace {

// The fields of a text that is exactly one well-formed record (CR LF at
// its end), or nothing.
std::optional<std::vector<std::string>> ParseRecord(const std::string& s) {
  const auto records = test_support::ParseCsv(s);
  if (!records || records->size() != 1) return std::nullopt;
  return records->front();
}

struct FieldRow {
  const char* fault;
  std::string text;
  std::string field;
};

TEST(CsvField, HostileSeedTexts) {
  const FieldRow rows[] = {
      {"plain text stays bare", "2021", "2021"},
      {"an empty text is an empty field", "", ""},
      {"a comma would split the field", "20,21", "\"20,21\""},
      {"quotes are doubled inside quotes", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a lone quote", "\"", "\"\"\"\""},
      {"a line feed would end the row", "a\nb", "\"a\nb\""},
      {"a carriage return would end the row", "a\rb", "\"a\rb\""},
      {"CR LF inside", "a\r\nb", "\"a\r\nb\""},
      {"leading and trailing blanks survive readers that trim", "  7 ", "\"  7 \""},
      {"a tab at the end", "7\t", "\"7\t\""},
      {"inner blanks need no quotes", "a b", "a b"},
      {"non-ASCII bytes pass unchanged",
       "Gr\xc3\xb6\xc3\x9f"
       "e \xff\xfe",
       "Gr\xc3\xb6\xc3\x9f"
       "e \xff\xfe"},
      {"a NUL byte passes unchanged", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"everything at once", " \"x\",\r\n\xe2\x82\xac ", "\" \"\"x\"\",\r\n\xe2\x82\xac \""},
  };
  for (const FieldRow& row : rows) {
    EXPECT_EQ(CsvField(row.text), row.field) << row.fault;
    const auto parsed = ParseRecord(CsvField(row.text) + "\r\n");
    ASSERT_TRUE(parsed.has_value()) << row.fault;
    EXPECT_EQ(*parsed, std::vector<std::string>{row.text}) << row.fault << ": read back";
  }
}

struct TimeRow {
  const char* fault;
  LocalTime t;
  const char* text;
};

TEST(FormatIso8601, Offsets) {
  const TimeRow rows[] = {
      {"UTC is +00:00", {2024, 5, 1, 13, 45, 7, 0}, "2024-05-01T13:45:07+00:00"},
      {"east of UTC", {2024, 5, 1, 15, 45, 7, 7200}, "2024-05-01T15:45:07+02:00"},
      {"west of UTC, half hours",
       {2024, 12, 31, 23, 59, 59, -(3 * 3600 + 1800)},
       "2024-12-31T23:59:59-03:30"},
      {"quarter hours", {2024, 1, 2, 3, 4, 5, 5 * 3600 + 45 * 60}, "2024-01-02T03:04:05+05:45"},
      {"years below 1000 keep four digits", {999, 1, 1, 0, 0, 0, 0}, "0999-01-01T00:00:00+00:00"},
  };
  for (const TimeRow& row : rows) EXPECT_EQ(FormatIso8601(row.t), row.text) << row.fault;
}

// Sets TZ for the test and puts the old value back.
class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* tz) {
    // The old value is copied before setenv, which may invalidate the pointer from getenv.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", tz, 1);
    // Conversions such as localtime_r need not look at TZ themselves, so the C library is told to
    // read it again, here and after the restore.
    tzset();
  }
  ~TimeZoneScope() {
    // A variable that was not set is removed again, since an empty TZ is not the same as none.
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(LocalTimeOf, FollowsTheZoneAndItsSummerTime) {
  const std::time_t may = 1714571107;      // 2024-05-01 13:45:07 UTC
  const std::time_t january = 1704164645;  // 2024-01-02 03:04:05 UTC
  {
    TimeZoneScope tz("UTC0");
    EXPECT_EQ(FormatIso8601(LocalTimeOf(may)), "2024-05-01T13:45:07+00:00");
  }
  {
    // Central European rules written out, so no zone database is needed.
    TimeZoneScope tz("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(FormatIso8601(LocalTimeOf(may)), "2024-05-01T15:45:07+02:00");
    EXPECT_EQ(FormatIso8601(LocalTimeOf(january)), "2024-01-02T04:04:05+01:00");
  }
  {
    TimeZoneScope tz("NST+3:30");
    EXPECT_EQ(FormatIso8601(LocalTimeOf(january)), "2024-01-01T23:34:05-03:30");
  }
}

RunLogRow SampleRow() {
  RunLogRow row;
  row.time = {2024, 5, 1, 15, 45, 7, 7200};
  row.command = "SmartDecimation";
  row.parameterName = "KernelParam";
  row.parameterValue = 2;
  row.decimation = DecimationSettings{true, true, 80};
  row.seedText = " 20,\"21\"\r\n\xc3\xa9 ";
  row.source.kind = RunSource::Kind::Ring;
  row.source.ringN = 200;
  row.source.ringR = 180;
  row.source.ringRr = 45;
  row.inputCount = 200;
  row.outputCount = 101;
  row.percent = 49.5;
  const std::vector<TPoint> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  row.measures =
      MeasureRun(BuildDrawnCurve(square, {true, true, {0, 0}}),
                 BuildDrawnCurve(std::vector<TPoint>{{0, 0}, {100, 100}}, {true, true, {0, 0}}));
  row.algorithmMs = 1.25;
  row.commandMs = 12.5;
  row.failedOutput = "zzzSmoothFIR-a,b.bmp";  // a comma: quoted
  // Against an original twice the square's size.
  const std::vector<TPoint> big = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
  row.originalCount = 4;
  row.againstOriginal =
      MeasureRun(BuildDrawnCurve(big, {true, true, {0, 0}}),
                 BuildDrawnCurve(std::vector<TPoint>{{0, 0}, {100, 100}}, {true, true, {0, 0}}));
  return row;
}

// The header before the columns against the original were added.
constexpr std::string_view kHeaderOf37 =
    "time,command,parameter,value,auto_mode,safe_limit,safe_percent,seed,source,ring_n,ring_r,"
    "ring_rr,points_file,input_count,output_count,percent,hausdorff,hausdorff_input_to_result,"
    "hausdorff_result_to_input,hausdorff_upper,hausdorff_from_x,hausdorff_from_y,hausdorff_to_x,"
    "hausdorff_to_y,deviation_max,deviation_mean,deviation_rms,input_length,result_length,"
    "length_change_percent,input_area,result_area,area_change_percent,crossings,touchings,"
    "algorithm_ms,command_ms";

std::vector<std::string> Header() {
  const auto h = ParseRecord(RunLogHeader());
  // Not an ASSERT, since those return without a value and so do not compile in a function that
  // returns one.
  EXPECT_TRUE(h.has_value());
  return h.value_or(std::vector<std::string>{});
}

std::string FieldOf(const std::vector<std::string>& header, const std::vector<std::string>& row,
                    const std::string& name) {
  for (size_t i = 0; i < header.size() && i < row.size(); ++i) {
    if (header[i] == name) return row[i];
  }
  // The recorded failure matters when a caller expects an empty field: the empty result alone
  // would let a misspelt column pass.
  ADD_FAILURE() << "no column " << name;
  return {};
}

TEST(FormatRunLogRow, OneRecordWithEveryColumn) {
  const std::vector<std::string> header = Header();
  ASSERT_EQ(header.size(), 45u);
  // The columns against the original come after all the others.
  EXPECT_EQ(RunLogHeader().substr(0, kHeaderOf37.size() + 1), std::string(kHeaderOf37) + ",");
  const auto row = ParseRecord(FormatRunLogRow(SampleRow()));
  ASSERT_TRUE(row.has_value()) << "the seed text broke the record";
  ASSERT_EQ(row->size(), header.size());
  struct Expect {
    const char* column;
    const char* field;
  } expects[] = {
      {"time", "2024-05-01T15:45:07+02:00"},
      {"command", "SmartDecimation"},
      {"parameter", "KernelParam"},
      {"value", "2"},
      {"auto_mode", "1"},
      {"safe_limit", "1"},
      {"safe_percent", "80"},
      {"source", "ring"},
      {"ring_n", "200"},
      {"ring_r", "180"},
      {"ring_rr", "45"},
      {"points_file", ""},
      {"input_count", "200"},
      {"output_count", "101"},
      {"percent", "49.5000"},
      {"hausdorff", "70.7107"},
      {"hausdorff_result_to_input", "50.0000"},
      {"deviation_max", "70.7107"},
      {"deviation_rms", "50.0000"},
      {"input_length", "400.0000"},
      {"result_length", "282.8427"},
      {"length_change_percent", "-29.2893"},
      {"input_area", "10000.0"},
      {"result_area", "0.0"},
      {"area_change_percent", "-100.0000"},
      {"crossings", "0"},
      {"touchings", "0"},
      {"algorithm_ms", "1.250"},
      {"command_ms", "12.500"},
      {"failed_output", "zzzSmoothFIR-a,b.bmp"},
      {"original_count", "4"},
      // (0, 0)-(100, 100) against the 200 px square: its far corners lie
      // 141.42 px from the diagonal's end.
      {"original_hausdorff", "141.4214"},
      {"original_length_change_percent", "-64.6447"},
      {"original_area_change_percent", "-100.0000"},
  };
  for (const Expect& e : expects) EXPECT_EQ(FieldOf(header, *row, e.column), e.field) << e.column;
  EXPECT_EQ(FieldOf(header, *row, "seed"), SampleRow().seedText);
}

TEST(RunLogColumnsFor, AnOlderFileKeepsItsWidth) {
  struct Case {
    std::string start;
    size_t columns;
    const char* fault;
  } cases[] = {
      {"", 45, "a new file gets fewer columns than its header"},
      {RunLogHeader(), 45, "a current file loses the new columns"},
      {std::string(kHeaderOf37) + "\r\n2024-05-01T15:45:07+02:00,DouglasPeucker\r\n", 37,
       "an older file gets rows wider than its header"},
      {RunLogHeader(38) + "2024-05-01T15:45:07+02:00,DouglasPeucker\r\n", 38,
       "a log with failed_output but no original columns gets rows wider than its header"},
      {"x,y\r\n1,2\r\n", 45, "a file of other columns is taken for an older log"},
      {"time,command\r\nearlier,run\r\n", 45,
       "a file's first words, the same as the log's, taken for an older log"},
      {std::string(kHeaderOf37.substr(0, 40)), 45, "a cut first line is taken for a header"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunLogColumnsFor(c.start), c.columns) << c.fault;
    const auto row = ParseRecord(FormatRunLogRow(SampleRow(), RunLogColumnsFor(c.start)));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->size(), c.columns) << c.fault;
  }
}

TEST(FormatRunLogRow, FiguresThatDoNotExistAreEmptyFields) {
  RunLogRow r = SampleRow();
  r.command = "SmoothFIR";
  r.decimation.reset();
  r.percent.reset();
  r.source = {RunSource::Kind::PointsFile, 0, 0, 0, "my, \"odd\" points.txt"};
  // An open result of one point against an empty input: no distance, no
  // deviation, no area, no length change.
  r.measures = MeasureRun(BuildDrawnCurve(std::vector<TPoint>{}, {true, false, {}}),
                          BuildDrawnCurve(std::vector<TPoint>{{5, 5}}, {true, false, {}}));
  r.againstOriginal = r.measures;
  const std::vector<std::string> header = Header();
  const auto row = ParseRecord(FormatRunLogRow(r));
  ASSERT_TRUE(row.has_value());
  ASSERT_EQ(row->size(), header.size());
  for (const char* column :
       {"auto_mode", "safe_limit", "safe_percent", "ring_n", "ring_r", "ring_rr", "percent",
        "hausdorff", "hausdorff_upper", "hausdorff_from_x", "deviation_max", "deviation_mean",
        "input_area", "area_change_percent", "original_hausdorff", "original_deviation_rms"}) {
    EXPECT_EQ(FieldOf(header, *row, column), "") << column;
  }
  EXPECT_EQ(FieldOf(header, *row, "source"), "file");
  EXPECT_EQ(FieldOf(header, *row, "points_file"), "my, \"odd\" points.txt");
  EXPECT_EQ(FieldOf(header, *row, "length_change_percent"), "0.0000");
  r.source = {RunSource::Kind::Stroke, 200, 180, 45, "ignored"};
  const auto stroke = ParseRecord(FormatRunLogRow(r));
  ASSERT_TRUE(stroke.has_value());
  EXPECT_EQ(FieldOf(header, *stroke, "source"), "stroke");
  EXPECT_EQ(FieldOf(header, *stroke, "ring_n"), "");
  EXPECT_EQ(FieldOf(header, *stroke, "points_file"), "");
}

struct CrossingsRow {
  SelfCrossings counted;
  const char* crossings;
  const char* touchings;
  const char* fault;
};

// A capped count is a lower bound with its touchings unknown.
const CrossingsRow kCrossingsRows[] = {
    {{9999, 3, false}, "9999", "3", "the highest exact count written as a bound"},
    {{kMeasuredCrossingCap, 0, true},
     "\u226510000",
     "",
     "a count stopped at its cap written as exact, or its uncounted touchings as 0"},
};

TEST(FormatRunLogRow, ACappedCrossingCountSaysAtLeast) {
  const std::vector<std::string> header = Header();
  for (const CrossingsRow& c : kCrossingsRows) {
    RunLogRow r = SampleRow();
    r.measures.resultCrossings = c.counted;
    const auto row = ParseRecord(FormatRunLogRow(r));
    ASSERT_TRUE(row.has_value()) << c.fault;
    EXPECT_EQ(FieldOf(header, *row, "crossings"), c.crossings) << c.fault;
    EXPECT_EQ(FieldOf(header, *row, "touchings"), c.touchings) << c.fault;
  }
}

struct ValueRow {
  double value;
  const char* field;
  const char* fault;
};

// The parameter column takes a real value as the caller gave it, in the
// shortest text that reads back as the same double.
const ValueRow kValueRows[] = {
    {2, "2", "a whole box value gains a fraction (the rows of the four commands change)"},
    {128, "128", "a whole value is written in exponent form"},
    {0.5, "0.5", "a real value is truncated to an integer"},
    {0.1, "0.1", "the value is written with more digits than read back needs"},
    {1.0 / 3.0, "0.3333333333333333", "digits that tell the value apart are lost"},
    {2e-7, "2e-07", "a tiny value is written as 0"},
    {100000, "100000", "the largest tolerance is cut"},
};

TEST(FormatRunLogRow, TheValueReadsBackExactly) {
  const std::vector<std::string> header = Header();
  for (const ValueRow& v : kValueRows) {
    RunLogRow r = SampleRow();
    r.parameterValue = v.value;
    const auto row = ParseRecord(FormatRunLogRow(r));
    ASSERT_TRUE(row.has_value());
    const std::string field = FieldOf(header, *row, "value");
    EXPECT_EQ(field, v.field) << v.fault;
    EXPECT_EQ(std::strtod(field.c_str(), nullptr), v.value) << v.fault;
  }
}

TEST(FormatRunLogRow, DecimalPointUnderADecimalCommaLocale) {
  // Formatted before the locale changes, as the reference for the comparison.
  const std::string plain = FormatRunLogRow(SampleRow());
  test_support::LocaleScope de("de_DE.UTF-8");
  if (!de.Active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  EXPECT_EQ(FormatRunLogRow(SampleRow()), plain);
  // Without this, two rows that both used a decimal comma would count as equal.
  EXPECT_NE(plain.find("70.7107"), std::string::npos);
}

}  // namespace
}  // namespace pelorin
