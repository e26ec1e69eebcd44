#include "io/PointsText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/IntegerSyntax.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Errors.h"
#include "tests/support/Files.h"
#include "tests/support/Printing.h"
#include "tests/support/TempDir.h"

namespace pelorin {
namespace {

using namespace std::string_literals;
using test_support::ChildSetup;
using test_support::ErrorOf;
using test_support::PrintTo;
using test_support::RowName;
using test_support::TempDir;
using test_support::WriteBytes;

// What the load command does with a whole text: trim it, split it and keep
// the item of every line that is not skipped.
std::vector<TPoint> ItemsOf(std::string_view text) {
  std::vector<TPoint> items;
  for (std::string_view line : SplitLines(TrimText(text))) {
    // Only an empty optional drops a line; a separator is an item like any point and stays in the
    // list.
    if (auto item = ParseLine(line)) items.push_back(*item);
  }
  return items;
}

// ---- single lines ----------------------------------------------------------

struct LineCase {
  const char* fault;
  std::string line;
  // nullopt means the line is skipped, which differs from kSeparator, an item that is kept.
  std::optional<TPoint> item;
};

const LineCase kLineCases[] = {
    // Each delimiter, a number with something after it, separators.
    {"comma_delimiter", "10,20", TPoint{10, 20}},
    {"semicolon_then_leading_space", "10; 20", TPoint{10, 20}},
    {"space_delimiter", "10 20", TPoint{10, 20}},
    {"first_of_two_spaces_is_delimiter", "10  20", TPoint{10, 20}},
    {"x_with_trailing_space_is_no_integer", "10 ,20", TPoint{0, 20}},
    {"y_with_second_comma_is_no_integer", "10,20,30", TPoint{10, 0}},
    {"tab_is_no_delimiter", "10\t20", kSeparator},
    {"word_is_separator", "stroke", kSeparator},
    {"comment_splits_at_space", "# ring", TPoint{0, 0}},
    {"hex_forms", "$1F;0x10", TPoint{31, 16}},
    // Trimming of the line and skipped lines.
    {"empty_line_skipped", "", std::nullopt},
    {"blank_line_skipped", " \t \x01 ", std::nullopt},
    {"nul_only_line_skipped", "\0\0"s, std::nullopt},
    {"line_trimmed_both_ends", "\t 10,20 \x1f", TPoint{10, 20}},
    {"trailing_nul_trimmed", "1,2\0"s, TPoint{1, 2}},
    // Delimiter priority is by kind, not by position.
    {"comma_wins_over_earlier_semicolon", "1;2,3", TPoint{0, 3}},
    {"comma_wins_over_earlier_space", "1 2,3", TPoint{0, 3}},
    {"semicolon_wins_over_earlier_space", "10 20;30", TPoint{0, 30}},
    {"semicolon_then_space_in_y", "10;20 30", TPoint{10, 0}},
    {"empty_x", ",5", TPoint{0, 5}},
    {"empty_y", "5,", TPoint{5, 0}},
    {"lone_comma", ",", TPoint{0, 0}},
    {"lone_semicolon", ";", TPoint{0, 0}},
    {"explicit_minus_one_pair", "-1,-1", kSeparator},
    {"extreme_values", "-2147483648,2147483647", TPoint{INT32_MIN, INT32_MAX}},
    {"hex_extremes", "$FFFFFFFF,0x80000000", TPoint{-1, INT32_MIN}},
    {"out_of_range_x", "2147483648,1", TPoint{0, 1}},
    {"out_of_range_y", "1,-2147483649", TPoint{1, 0}},
    {"signed_values", "+3;-4", TPoint{3, -4}},
    // Bytes above 127 are characters, not blanks, and NUL is a stray character.
    {"high_byte_at_end_kept", "7,8\xFF", TPoint{7, 0}},
    {"high_byte_at_start_kept",
     "\xFF"
     "7,8",
     TPoint{0, 8}},
    {"utf8_word_then_value", "\xC3\xA9,7", TPoint{0, 7}},
    {"high_byte_line_is_separator", "\xA0\xA0", kSeparator},
    {"nul_inside_x", "1\0,2"s, TPoint{0, 2}},
    {"nul_inside_y",
     "1,2\0"
     "3"s,
     TPoint{1, 0}},
    {"nul_is_no_delimiter",
     "1\0"
     "2"s,
     kSeparator},
};

class LineRule : public ::testing::TestWithParam<LineCase> {};

// The optional is compared as a whole, so a skipped line and a point {0, 0} cannot pass for each
// other.
TEST_P(LineRule, GivesTheTableItem) {
  const LineCase& c = GetParam();
  EXPECT_EQ(ParseLine(c.line), c.item);
}

INSTANTIATE_TEST_SUITE_P(Table, LineRule, ::testing::ValuesIn(kLineCases), RowName());

TEST(LineRule, YTextIsCutAt128Characters) {
  // 126 spaces + "42" is exactly 128 characters: the stray "x" after them is cut off.
  EXPECT_EQ(ParseLine("1," + std::string(126, ' ') + "42x"), (TPoint{1, 42}));
  // One more space pushes the last digit beyond the cut.
  EXPECT_EQ(ParseLine("1," + std::string(127, ' ') + "42"), (TPoint{1, 4}));
  // 128 spaces leave no digit in the cut text.
  EXPECT_EQ(ParseLine("1," + std::string(128, ' ') + "42"), (TPoint{1, 0}));
  // The x text is not cut.
  EXPECT_EQ(ParseLine(std::string(300, ' ') + "5,6"), (TPoint{5, 6}));
  // The blanks in front must go before the delimiter is looked for; otherwise the first space
  // would split the line and x would be empty.
  EXPECT_EQ(ParseLine("  " + std::string(200, ' ') + "+5 6"), (TPoint{5, 6}));
}

TEST(LineRule, LinesOfThousandsOfCharacters) {
  // Leading zeros do not count towards the range, so 5000 of them before the 7 still give 7.
  EXPECT_EQ(ParseLine(std::string(5000, '0') + "7,3"), (TPoint{7, 3}));
  EXPECT_EQ(ParseLine(std::string(5000, '1') + ",2"), (TPoint{0, 2}));
  // Even the 128 nines left after the cut are far out of range, which gives 0.
  EXPECT_EQ(ParseLine("4," + std::string(5000, '9')), (TPoint{4, 0}));
  EXPECT_EQ(ParseLine(std::string(10000, 'a')), kSeparator);
  // The tabs behind the 9 are trimmed with the line, so they never become part of the y text.
  EXPECT_EQ(ParseLine(std::string(10000, ' ') + "8;9" + std::string(10000, '\t')), (TPoint{8, 9}));
  // Code 127 is above the space and is therefore not trimmed: a megabyte of it is a line without a
  // delimiter, not a blank one.
  EXPECT_EQ(ParseLine(std::string(1 << 20, '\x7f')), kSeparator);
}

// ---- trimming and splitting -------------------------------------------------

TEST(TrimText, RemovesBytesUpToSpaceAndKeepsHighBytes) {
  EXPECT_EQ(TrimText("\r\n\t x y \x01\x1f"), "x y");
  EXPECT_EQ(TrimText("\0\0"
                     "a\0"s),
            "a");
  EXPECT_EQ(TrimText("\xFFx\x80"), "\xFFx\x80");
  EXPECT_EQ(TrimText("\xA0"), "\xA0");
  EXPECT_EQ(TrimText(""), "");
  EXPECT_EQ(TrimText(" \r\n\t\0 "s), "");
  EXPECT_EQ(TrimText("!"), "!");  // code 33 is the first kept character
}

struct SplitCase {
  const char* fault;
  std::string text;
  std::vector<std::string> lines;
};

// A break ends a line and does not open the next one, so "a\n\n" is "a" and one empty line. Only
// CR directly followed by LF counts as a single break; "\n\r" is two. The last row holds the CR
// and LF codes with the top bit set, which must not match a break.
const SplitCase kSplitCases[] = {
    {"crlf", "a\r\nb", {"a", "b"}},
    {"lf", "a\nb", {"a", "b"}},
    {"cr", "a\rb", {"a", "b"}},
    {"mixed", "a\r\n\nb\rc", {"a", "", "b", "c"}},
    {"lf_cr_is_two_breaks", "a\n\rb", {"a", "", "b"}},
    {"cr_cr_lf_is_two_breaks", "a\r\r\nb", {"a", "", "b"}},
    {"final_break_opens_no_line", "a\r\n", {"a"}},
    {"final_cr_opens_no_line", "a\r", {"a"}},
    {"second_final_break_is_an_empty_line", "a\n\n", {"a", ""}},
    {"empty_text_has_no_lines", "", {}},
    {"lone_break_is_one_empty_line", "\n", {""}},
    {"leading_break", "\r\na", {"", "a"}},
    {"nul_is_no_break", "a\0b"s, {"a\0b"s}},
    {"high_bytes_are_no_break", "\x8d\x8a", {"\x8d\x8a"}},
};

class SplitRule : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitRule, GivesTheLines) {
  const SplitCase& c = GetParam();
  const auto got = SplitLines(c.text);
  // The range constructor turns the pieces into strings, so they compare with the table's vector
  // byte by byte, NULs included.
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitRule, ::testing::ValuesIn(kSplitCases), RowName());

// ---- whole texts -----------------------------------------------------------

TEST(WholeText, BlankLineBetweenTwoPointsGivesTwoItems) {
  // Trimming takes off the final CR LF and leaves "0,0", an empty line and "5,5".
  const std::string text = "0,0\r\n\r\n5,5\r\n";
  EXPECT_EQ(ItemsOf(text), (std::vector<TPoint>{{0, 0}, {5, 5}}));
  EXPECT_EQ(CountItems(text), 2);
  // The list holds three lines; the blank one gives no item.
  EXPECT_EQ(SplitLines(TrimText(text)).size(), 3u);
}

TEST(WholeText, OnlyBlankLinesGiveNoItemsAndNoLines) {
  // Every byte here is a blank, so the trimmed text is empty and there is nothing to split.
  const std::string text = "\r\n\n  \r\n\t\n\r";
  EXPECT_TRUE(ItemsOf(text).empty());
  EXPECT_EQ(CountItems(text), 0);
  EXPECT_TRUE(SplitLines(TrimText(text)).empty());
  EXPECT_EQ(CountItems(""), 0);
}

TEST(WholeText, LeadingAndTrailingBlankLinesVanish) {
  // Line breaks are blanks too, so trimming the text removes whole blank lines at both ends; the
  // one between the points stays as an empty line.
  const std::string text = "\n\n \t\r\n1,2\n\n3,4\r\n\r\n  \n";
  const auto lines = SplitLines(TrimText(text));
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()),
            (std::vector<std::string>{"1,2", "", "3,4"}));
  EXPECT_EQ(ItemsOf(text), (std::vector<TPoint>{{1, 2}, {3, 4}}));
}

TEST(WholeText, EveryLineEndingGivesTheSameItems) {
  const std::vector<TPoint> expected{{1, 2}, kSeparator, {3, 4}, {-5, 6}};
  const char* lines[] = {"1,2", "stroke", "3;4", "-5 6"};
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + eol;
    EXPECT_EQ(ItemsOf(text), expected) << "line end "
                                       << (eol == "\r"   ? "CR"
                                           : eol == "\n" ? "LF"
                                                         : "CRLF");
    EXPECT_EQ(CountItems(text), 4);
  }
  const std::string mixed = "1,2\r\nstroke\n3;4\r-5 6";
  EXPECT_EQ(ItemsOf(mixed), expected);
}

TEST(WholeText, SeparatorLineBetweenStrokes) {
  EXPECT_EQ(ItemsOf("1,1\n2,2\n\nend of stroke\n3,3\n"),
            (std::vector<TPoint>{{1, 1}, {2, 2}, {0, 0}, {3, 3}}));
  EXPECT_EQ(ItemsOf("1,1\n2,2\n-\n3,3\n"),
            (std::vector<TPoint>{{1, 1}, {2, 2}, kSeparator, {3, 3}}));
}

TEST(WholeText, NulAndHighBytes) {
  // Trimming the text reaches only its two ends. The NULs before the inner line breaks are left
  // for ParseLine, which trims each line again.
  const std::string text = "\0\0 1,2 \0\n\xFF\n3,4\0\n\x80 9\0"s;
  EXPECT_EQ(TrimText(text), "1,2 \0\n\xFF\n3,4\0\n\x80 9"s);
  EXPECT_EQ(ItemsOf(text), (std::vector<TPoint>{{1, 2}, kSeparator, {3, 4}, {0, 9}}));
  EXPECT_EQ(CountItems(text), 4);
}

TEST(WholeText, CountShowsTextsBeyondTheCapacity) {
  std::string text;
  // Each point is followed by an empty line, so counting lines instead of items would give about
  // twice the number.
  for (int i = 0; i < kCapacity + 1; ++i) text += std::to_string(i) + ",1\n\n";
  EXPECT_EQ(CountItems(text), kCapacity + 1);
  EXPECT_GT(CountItems(text), kCapacity);
}

TEST(WholeText, CountEqualsItemsOnRandomTexts) {
  // LF stands three times among the 23 characters, so that texts of up to 200 characters break
  // into many short lines.
  const std::string alphabet = "0123456789,; \t\r\n\n\n\0\xFF-$x"s;
  // The fixed seed repeats the same texts on each run with the same library, so the index printed
  // on failure finds the text again.
  std::mt19937 rng(5);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 200);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    const int n = length(rng);
    for (int k = 0; k < n; ++k) text += alphabet[pick(rng)];
    ASSERT_EQ(CountItems(text), static_cast<int>(ItemsOf(text).size())) << i;
  }
}

// ---- reading files ---------------------------------------------------------

TEST(ReadTextFile, ReturnsEveryByte) {
  TempDir dir;
  // CR LF, NUL and a lone CR must come back unconverted, and the long tail makes a reader with a
  // smaller buffer loop.
  const std::string bytes = "1,2\r\n\0\xFF\r3;4\n"s + std::string(200000, 'z');
  WriteBytes(dir.Path("points.txt"), bytes);
  // An optional equals a plain string only when it holds a value, so a refusal fails here as well.
  EXPECT_EQ(ReadTextFile(dir.Path("points.txt")), bytes);
  WriteBytes(dir.Path("empty.txt"), "");
  EXPECT_EQ(ReadTextFile(dir.Path("empty.txt")), "");
}

TEST(ReadTextFile, FailuresNameThePathAndTheReason) {
  TempDir dir;
  const std::string missing = dir.Path("missing.txt");
  EXPECT_EQ(ErrorOf([&] { ReadTextFile(missing); }),
            "Cannot open file \"" + missing + "\". No such file or directory");

  const std::string sub = dir.Path("points.txt");
  ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
  EXPECT_EQ(ErrorOf([&] { ReadTextFile(sub); }),
            "Cannot open file \"" + sub + "\". Is a directory");

  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(ErrorOf([&] { ReadTextFile(fifo); }),
            "Cannot open file \"" + fifo + "\". Not a regular file");

  WriteBytes(dir.Path("file"), "x");
  const std::string below = dir.Path("file/points.txt");
  EXPECT_EQ(ErrorOf([&] { ReadTextFile(below); }),
            "Cannot open file \"" + below + "\". Not a directory");
}

TEST(ReadTextFile, UnreadableFileForAnUnprivilegedUser) {
  TempDir dir;
  const std::string path = dir.Path("secret.txt");
  WriteBytes(path, "1,2\n");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  ChildSetup setup;
  setup.asNobody = true;
  RUN_IN_CHILD(setup, [&] {
    EXPECT_EQ(ErrorOf([&] { ReadTextFile(path); }),
              "Cannot open file \"" + path + "\". Permission denied");
  });
}

// At most the cap plus one byte is read, whatever the file's size says:
// exactly the cap is read whole, one byte more is refused.
TEST(ReadTextFile, ReadsUpToTheCapAndRefusesMore) {
  TempDir dir;
  const std::string path = dir.Path("big.txt");
  // The first line takes 4 bytes, so the padding brings the file to exactly kMaxPointsFileBytes.
  const std::string atCap = "1,2\n" + std::string(kMaxPointsFileBytes - 4, ' ');
  WriteBytes(path, atCap);
  const std::optional<std::string> whole = ReadTextFile(path);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->size(), kMaxPointsFileBytes);
  // A bare comparison keeps a failure from printing both texts, each as long as the cap.
  EXPECT_TRUE(*whole == atCap);
  WriteBytes(path, atCap + " ");
  EXPECT_FALSE(ReadTextFile(path).has_value());
  EXPECT_TRUE(ReadTextFile(path, 10).has_value() == false);
  // The file now has one byte more than the default cap, so raising the cap by one accepts it.
  EXPECT_TRUE(ReadTextFile(path, kMaxPointsFileBytes + 1).has_value());
}

// Files whose size says nothing about what a read delivers: a 2 GiB sparse
// file was read whole (2 GB of memory), /proc/self/pagemap (size 0) was read
// until memory ran out.
TEST(ReadTextFile, FilesThatGiveMoreThanTheCapAreRefusedAfterTheCap) {
  TempDir dir;
  const std::string sparse = dir.Path("sparse.txt");
  WriteBytes(sparse, "");
  // truncate extends the file without writing data, and the LL suffix keeps 2 << 30 from
  // overflowing int.
  ASSERT_EQ(::truncate(sparse.c_str(), 2LL << 30), 0);
  EXPECT_FALSE(ReadTextFile(sparse).has_value());
  EXPECT_FALSE(ReadTextFile("/proc/self/pagemap").has_value());
}

// A pipe is refused before it is opened: a writer waiting for a reader is
// not let through (an open for reading would have released it, as opening a
// tty or a tape would have had its own effects).
TEST(ReadTextFile, APipeIsRefusedWithoutOpeningIt) {
  TempDir dir;
  const std::string fifo = dir.Path("pipe.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  test_support::ChildProcess writer = test_support::FifoWriter(fifo);
  ASSERT_TRUE(writer.Started());
  ::usleep(50'000);
  EXPECT_EQ(ErrorOf([&] { ReadTextFile(fifo); }),
            "Cannot open file \"" + fifo + "\". Not a regular file");
  ::usleep(100'000);
  EXPECT_TRUE(writer.Running()) << "the read opened the pipe and released its writer";
}

}  // namespace
}  // namespace pelorin
