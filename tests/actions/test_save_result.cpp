// Saving the current result: each format written and read back (the SVG
// parsed, the PNG compared with the surface), the format a name asks for,
// and the failures and refusals.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "actions/SaveResult.h"
#include "core/PlatformError.h"
#include "tests/actions/Fixture.h"
#include "tests/support/Files.h"
#include "tests/support/Pictures.h"
#include "tests/support/Printing.h"
#include "tests/support/SvgPaths.h"

using namespace pelorin;
using namespace pelorin::testing;
using test_support::ReadBytes;

namespace {

using test_support::PrintTo;
using test_support::RowName;

using Strokes = std::vector<std::vector<TPoint>>;

// The result as strokes: split at the separators, empty strokes left out.
Strokes StrokesOf(const Workspace& ws) {
  // Starts with one empty stroke so that back() is valid from the first item on. A separator opens
  // a further one: separator, three points, separator, two points, separator gives sizes 0, 3, 2,
  // 0, and erasing the empty ones leaves two strokes.
  Strokes strokes(1);
  for (int i = 0; i < ws.nCount; ++i) {
    if (IsSeparator(ws.pcur[i])) {
      strokes.emplace_back();
    } else {
      strokes.back().push_back(ws.pcur[i]);
    }
  }
  std::erase_if(strokes, [](const std::vector<TPoint>& s) { return s.empty(); });
  return strokes;
}

using test_support::ParseSvg;
using test_support::SvgDrawing;

class SaveResult : public ProgramTest {
 protected:
  // Two strokes and a separator at either end: the result after a load.
  void LoadStrokes() {
    Load(WritePoints("strokes.txt",
                     "stroke\n10,10\n480,15\n250,490\nstroke\n-30,7\n600,620\nstroke\n"));
    // Three separators and five points make eight items. The tests below count on this layout,
    // including the points that lie outside the surface.
    ASSERT_EQ(program.ws().nCount, 8);
  }
  // Saves and returns the bytes found on disk. An exception from the save passes through to the
  // test.
  std::string Save(ResultFormat format, const std::string& name) {
    const std::string path = host.PathOf(name);
    program.SaveResult(path, format);
    return ReadBytes(path);
  }
};

TEST_F(SaveResult, VerticesTextIsTheVerticesFileOfTheResult) {
  program.Run("DouglasPeucker");
  ASSERT_EQ(program.ws().nCount, 175);
  // The same bytes as the vertices.txt the command wrote: pcur[0 .. nCount-1],
  // not the 200 input points.
  EXPECT_EQ(Save(ResultFormat::Vertices, "saved.txt"), ReadBytes(host.PathOf("vertices.txt")));
}

TEST_F(SaveResult, VerticesTextKeepsTheSeparatorsSoItLoadsBackAsTheSameStrokes) {
  LoadStrokes();
  // Copied first, because loading the saved file replaces the polyline.
  const std::vector<TPoint> before = Prefix(program.ws().pcur, 8);
  Save(ResultFormat::Vertices, "again.txt");
  Load(host.PathOf("again.txt"));
  EXPECT_EQ(Prefix(program.ws().pcur, program.ws().nCount), before);
}

TEST_F(SaveResult, CsvHasAHeaderAndAnEmptyLineBetweenStrokes) {
  LoadStrokes();
  // Each separator becomes an empty line, the leading and the trailing one too, so the three
  // separators give three empty lines.
  EXPECT_EQ(Save(ResultFormat::Csv, "r.csv"),
            "x,y\r\n\r\n10,10\r\n480,15\r\n250,490\r\n\r\n-30,7\r\n600,620\r\n\r\n");
}

TEST_F(SaveResult, SvgHasAPathPerStrokeAtTheSurfaceSize) {
  // With the closing line off, a path holds just the points of its stroke and can be compared with
  // the strokes directly.
  host.checks[CheckSetting::ClosedCurve] = false;
  LoadStrokes();
  const SvgDrawing svg = ParseSvg(Save(ResultFormat::Svg, "r.svg"));
  EXPECT_EQ(svg.error, "");
  EXPECT_EQ(svg.width, QStringLiteral("500"));
  EXPECT_EQ(svg.height, QStringLiteral("500"));
  EXPECT_EQ(svg.viewBox, QStringLiteral("0 0 500 500"));
  EXPECT_FALSE(svg.transformed);
  EXPECT_EQ(svg.paths, StrokesOf(program.ws()));
  EXPECT_EQ(svg.paths.size(), 2u);
}

TEST_F(SaveResult, SvgOfTheDecimatedRingOverAPicture) {
  // A picture of another size: the drawing takes the surface's size.
  const std::string picture = host.PathOf("p.bmp");
  ASSERT_TRUE(
      test_support::SavePicture(picture, test_support::FlatImage(800, 300, clWhite), "BMP"));
  Load(picture);
  program.Run("SmartDecimation");
  const SvgDrawing svg = ParseSvg(Save(ResultFormat::Svg, "ring.svg"));
  EXPECT_EQ(svg.error, "");
  EXPECT_EQ(svg.width, QStringLiteral("800"));
  EXPECT_EQ(svg.height, QStringLiteral("300"));
  EXPECT_EQ(svg.viewBox, QStringLiteral("0 0 800 300"));
  ASSERT_EQ(svg.paths.size(), 1u);
  // The ring, closed as chkClosedCurve draws it: back to its first point.
  Strokes ring = StrokesOf(program.ws());
  // The path ends where it began, so the expected stroke needs its first point once more at the
  // end. push_back copes with a reference into its own vector.
  ring[0].push_back(ring[0][0]);
  EXPECT_EQ(svg.paths, ring);
}

TEST_F(SaveResult, PngIsTheSurface) {
  host.checks[CheckSetting::RndColors] = true;
  program.Run("DouglasPeucker");
  const std::string path = host.PathOf("r.png");
  program.SaveResult(path, ResultFormat::Png);
  QImage saved(QString::fromStdString(path));
  ASSERT_FALSE(saved.isNull());
  // Compared with the live surface, so the random colours need not be known. The loaded image is
  // converted first because a PNG may be read in another pixel format, and images of different
  // formats do not compare as equal.
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), program.surface().Image());
}

TEST_F(SaveResult, AnEmptyResultWritesOnlyWhatAFormatAlwaysHas) {
  program.DrawModeToggled(true);  // nCount 0
  EXPECT_EQ(Save(ResultFormat::Vertices, "e.txt"), "");
  // The header is written even without points, whereas the vertices text is an empty file.
  EXPECT_EQ(Save(ResultFormat::Csv, "e.csv"), "x,y\r\n");
  EXPECT_TRUE(ParseSvg(Save(ResultFormat::Svg, "e.svg")).paths.empty());
}

TEST_F(SaveResult, AFileThatCannotBeCreatedIsNamedAndTheProgramStaysUsable) {
  const std::string path = host.PathOf("missing-folder/r.txt");
  try {
    program.SaveResult(path, ResultFormat::Vertices);
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. The reason given by the system follows it and is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + path + "\". ", 0), 0u)
        << e.what();
  }
  // The exception must not leave the program marked as busy; the run after it shows that commands
  // are still carried out.
  EXPECT_FALSE(program.Busy());
  program.Run("DouglasPeucker");
  EXPECT_EQ(program.ws().nCount, 175);
}

struct NameCase {
  const char* fault;
  const char* name;
  // No value means that the name does not settle the format and the caller has to decide.
  std::optional<ResultFormat> format;
};

// Only a dot after the last slash counts, and of those the last: dir.svg/result has no extension,
// r.png.txt has txt. Letter case does not matter.
const NameCase kNameCases[] = {
    {"lower case", "a/b.txt", ResultFormat::Vertices},
    {"upper case", "R.CSV", ResultFormat::Csv},
    {"mixed case", "r.Svg", ResultFormat::Svg},
    {"png", "shot.png", ResultFormat::Png},
    {"no extension: the dialog's filter decides", "result", std::nullopt},
    {"a dot in the folder is no extension", "dir.svg/result", std::nullopt},
    {"an unknown extension", "r.points", std::nullopt},
    {"the last dot counts", "r.png.txt", ResultFormat::Vertices},
};

class FormatOfName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FormatOfName, FollowsTheExtension) {
  EXPECT_EQ(ResultFormatOfName(GetParam().name), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(Names, FormatOfName, ::testing::ValuesIn(kNameCases), RowName());

}  // namespace
