// Typed values: seed texts TryParseInt (io/IntegerSyntax.h) refuses, seed
// texts that look like paths (the snapshot still lands beside the
// executable and nowhere else), and spin-box values far outside their ranges
// (read while the user is still typing).

#include <sys/stat.h>

#include <climits>
#include <string>
#include <vector>

#include "actions/Commands.h"
#include "actions/FileNames.h"
#include "tests/faults/FaultFixture.h"

namespace pelorin::faults {
namespace {

using faults::PrintTo;

// ---------------------------------------------------------------- seeds

struct SeedCase {
  const char* fault;
  std::string text;
  int32_t seed;  // the seed InitRandom uses, written back into the box
};

const SeedCase kSeeds[] = {
    {"an empty seed text", "", 2021},
    {"a lone minus sign", "-", 2021},
    {"a lone plus sign", "+", 2021},
    {"a dollar sign without digits", "$", 2021},
    {"0x without digits", "0x", 2021},
    {"x without digits", "x", 2021},
    {"nine hex digits", "$123456789", 2021},
    {"nine hex digits after 0x", "0x123456789", 2021},
    {"2147483648 does not fit", "2147483648", 2021},
    {"-2147483649 does not fit", "-2147483649", 2021},
    {"-2147483648 fits", "-2147483648", INT32_MIN},
    {"2147483647 fits", "2147483647", INT32_MAX},
    {"$FFFFFFFF is -1", "$FFFFFFFF", -1},
    {"a NUL between digits",
     std::string("1\0"
                 "2",
                 3),
     2021},
    {"a NUL at the end is trimmed with the blanks", std::string("12\0", 3), 12},
    {"the seed text is trimmed before it is read as an integer", "12 ", 12},
    {"a space between digits", "1 2", 2021},
    {"tabs around the number are trimmed", "\t77\t", 77},
    {"two signs", "+-5", 2021},
    {"a sign after the hex prefix", "0x-5", 2021},
    {"an exponent", "1e3", 2021},
    {"an Arabic-Indic digit three", "\xd9\xa3", 2021},
    {"a path", "../x", 2021},
};

class SeedTexts : public FaultTest, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(SeedTexts, GiveTheRulesSeedAndItsRing) {
  const SeedCase& c = GetParam();
  host.seedText = c.text;
  ASSERT_EQ(ErrorOf([&] { program.Run("InitRandom"); }), "<no error>");
  EXPECT_EQ(host.seedText, std::to_string(c.seed));
  const std::vector<TPoint> ring = ReferenceRing(c.seed);
  ASSERT_EQ(program.ws().nCount, 200);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(program.ws().pcur[i], ring[i]) << "point " << i;
  EXPECT_TRUE(host.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(BadSeed, SeedTexts, ::testing::ValuesIn(kSeeds), RowName());

// ---------------------------------------------------------------- snapshot names

struct NameCase {
  const char* fault;
  std::string typed;     // the seed text as typed, after the ring was drawn
  std::string fileName;  // the snapshot's name beside the executable, after the prefix
};

const NameCase kNames[] = {
    {"a parent step, then a name", "../x", ".._x.bmp"},
    {"a slash between two names", "a/b", "a_b.bmp"},
    {"the parent directory alone", "..", "...bmp"},
    {"the directory itself alone", ".", "..bmp"},
    {"a lone slash", "/", "_.bmp"},
    {"an absolute path", "/tmp/evil", "_tmp_evil.bmp"},
    {"unchanged, it would climb out through the directory named after the prefix", "/../../x",
     "_.._.._x.bmp"},
    {"a NUL inside", std::string("a\0b", 3), "a_b.bmp"},
    {"an empty text", "", ".bmp"},
    {"spaces are kept as typed", " 2021 ", " 2021 .bmp"},
    {"an ordinary word stays as typed", "hello", "hello.bmp"},
    {"a backslash is an ordinary character here", "..\\x", "..\\x.bmp"},
};

class SnapshotNames : public FaultTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SnapshotNames, LandBesideTheExecutableOnly) {
  const NameCase& c = GetParam();
  // Directories named like the prefixes, so that an unchanged name could climb.
  ASSERT_EQ(::mkdir(box.ExePath("zzzSmoothFIR-").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(box.ExePath("zzzSmoothFFT-").c_str(), 0755), 0);
  const auto before = box.Tree();
  host.seedText = c.typed;

  ASSERT_EQ(ErrorOf([&] { program.Run("SmoothFIR"); }), "<no error>");
  ASSERT_EQ(ErrorOf([&] { program.Run("SmoothFFT"); }), "<no error>");

  std::set<std::string> added;
  for (const std::string& p : box.Tree()) {
    if (before.count(p) == 0) added.insert(p);
  }
  // The seed text is also a field of the runs' record, never a name.
  const std::set<std::string> want = {"exe/vertices.txt", "exe/runs.csv",
                                      "exe/zzzSmoothFIR-" + c.fileName,
                                      "exe/zzzSmoothFFT-" + c.fileName};
  EXPECT_EQ(added, want);
  EXPECT_TRUE(IsRegularFile(box.ExePath("zzzSmoothFIR-" + c.fileName)));
  EXPECT_TRUE(IsRegularFile(box.ExePath("zzzSmoothFFT-" + c.fileName)));
  // The parent of the sandbox gets nothing either.
  for (const std::string& name : Sandbox::Entries(box.Root() + "/..")) {
    EXPECT_NE(name, "x.bmp");
    EXPECT_NE(name.rfind("zzzSmooth", 0), 0u) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(PathLikeSeed, SnapshotNames, ::testing::ValuesIn(kNames), RowName());

// A seed text too long for a file name: the error names the file and the
// reason; the smoothed result is drawn and committed; the next command works.
TEST_F(FaultTest, SeedTooLongForAFileName) {
  host.seedText = std::string(300, '7');
  const std::string path = box.ExePath("zzzSmoothFIR-" + host.seedText + ".bmp");
  EXPECT_EQ(ErrorOf([&] { program.Run("SmoothFIR"); }),
            "Cannot create file \"" + path + "\". File name too long");
  EXPECT_TRUE(IsRegularFile(box.ExePath("vertices.txt")));
  EXPECT_EQ(program.ws().pcur[0], program.ws().pout[0]);
  EXPECT_EQ(host.Lines(ListId::Vertices).size(), 200u);
  host.seedText = "2021";
  ExpectNextCommandRuns();
}

// ---------------------------------------------------------------- spin values

struct SpinCase {
  std::string fault;
  SpinSetting spin;
  int read;     // what the box reads while the user is still typing
  int bounded;  // the nearest bound, which the command must use
  std::string command;
};

const SpinCase kSpins[] = {
    {"point count 2^31-1", SpinSetting::NumPoints, INT_MAX, 32768, "InitRandom"},
    {"point count -2^31", SpinSetting::NumPoints, INT_MIN, 3, "InitRandom"},
    {"point count 0 for ResetPoints", SpinSetting::NumPoints, 0, 3, "ResetPoints"},
    {"point count -1 for ResetPoints", SpinSetting::NumPoints, -1, 3, "ResetPoints"},
    {"base radius 2^31-1", SpinSetting::BLRadius, INT_MAX, 3000, "InitRandom"},
    {"base radius -2^31", SpinSetting::BLRadius, INT_MIN, 30, "InitRandom"},
    {"random range -2^31 (its negation overflows)", SpinSetting::RndRange, INT_MIN, 0,
     "InitRandom"},
    {"random range 2^31-1", SpinSetting::RndRange, INT_MAX, 100, "InitRandom"},
    {"KernelParam 0 (a division by zero)", SpinSetting::KernelParam, 0, 2, "SmartDecimation"},
    {"KernelParam -2^31", SpinSetting::KernelParam, INT_MIN, 2, "SmartDecimation"},
    {"KernelParam 2^31-1", SpinSetting::KernelParam, INT_MAX, 128, "SmartDecimation"},
    {"KernelParam -5 as a tolerance", SpinSetting::KernelParam, -5, 2, "DouglasPeucker"},
    {"KernelParam 2^31-1 as a window", SpinSetting::KernelParam, INT_MAX, 128, "SmoothFIR"},
    {"KernelParam -2^31 as a window", SpinSetting::KernelParam, INT_MIN, 2, "SmoothFIR"},
    {"FilterThresh -2^31", SpinSetting::FilterThresh, INT_MIN, 10, "SmoothFFT"},
    {"FilterThresh 2^31-1", SpinSetting::FilterThresh, INT_MAX, 3000, "SmoothFFT"},
    {"SafePercent 0", SpinSetting::SafePercent, 0, 1, "SmartDecimation"},
    {"SafePercent 2^31-1", SpinSetting::SafePercent, INT_MAX, 95, "SmartDecimation"},
};

class SpinValues : public FaultTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(SpinValues, ActAsTheNearestBound) {
  const SpinCase& c = GetParam();
  // The same start, once with the bound and once with the raw reading.
  Sandbox otherBox;
  pelorin::testing::TestHost other;
  Program bounded(other, otherBox.Exe());
  bounded.Start();
  other.spins[c.spin] = c.bounded;
  ASSERT_EQ(ErrorOf([&] { bounded.Run(c.command); }), "<no error>");

  host.spins[c.spin] = c.read;
  ASSERT_EQ(ErrorOf([&] { program.Run(c.command); }), "<no error>");
  State raw = Now();
  State want = Capture(bounded, other);
  // The box itself still reads as typed; the point count may be written back.
  raw.pointCountBox = want.pointCountBox = 0;
  EXPECT_EQ(Diff(want, raw), "");
  EXPECT_EQ(host.messages, other.messages);
  EXPECT_EQ(Sandbox::Entries(box.Exe()), Sandbox::Entries(otherBox.Exe()));
}

INSTANTIATE_TEST_SUITE_P(OutOfRange, SpinValues, ::testing::ValuesIn(kSpins), RowName());

// Every spin box every command of the table reads, at both ends of the
// 32-bit range: a new command, or a new setting of one, is attacked the
// same way without a new row.
std::vector<SpinCase> EverySpinEveryCommandReads() {
  std::vector<SpinCase> rows;
  for (const Command& c : Commands()) {
    for (const SettingRead& r : c.reads) {
      if (r.kind != SettingRead::Kind::Spin) continue;
      const SpinBox& box = SpinBoxOf(r.spin);
      const std::string what = std::string(box.name) + " read by " + std::string(c.name);
      rows.push_back({what + " at -2^31", r.spin, INT_MIN, box.min, std::string(c.name)});
      rows.push_back({what + " at 2^31-1", r.spin, INT_MAX, box.max, std::string(c.name)});
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, SpinValues,
                         ::testing::ValuesIn(EverySpinEveryCommandReads()), RowName());

}  // namespace
}  // namespace pelorin::faults
