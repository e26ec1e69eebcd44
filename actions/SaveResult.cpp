// The four formats of a saved result.

#include "actions/SaveResult.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QSvgGenerator>
#include <algorithm>
#include <string>
#include <vector>

#include "actions/FileNames.h"
#include "actions/Format.h"
#include "io/FileError.h"
#include "io/FileReplace.h"
#include "io/VerticesFile.h"

namespace pelorin {

namespace {

// The result's points; a count outside the buffer is cut to it.
int ResultCount(const Workspace& ws) {
  // The loops below index pcur with no check of their own and rely on this bound: with 10 items,
  // an nCount of 12 gives 10 and -1 gives 0.
  return std::clamp(ws.nCount, 0, static_cast<int>(ws.pcur.size()));
}

// The vertices.txt lines of the result.
std::vector<std::string> VertexLines(const Workspace& ws) {
  const int n = ResultCount(ws);
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) lines.push_back(FormatVertex(ws.pcur[i]));
  return lines;
}

// A separator becomes a bare line end, so (1, 2), separator, (3, 4) gives the header, "1,2", an
// empty line and "3,4". An empty result gives the header alone.
std::string CsvText(const Workspace& ws) {
  std::string text = "x,y\r\n";
  const int n = ResultCount(ws);
  for (int i = 0; i < n; ++i) {
    const TPoint& p = ws.pcur[i];
    text += IsSeparator(p) ? std::string("\r\n") : FormatD(p.x) + "," + FormatD(p.y) + "\r\n";
  }
  return text;
}

std::string SvgText(const Workspace& ws, const DrawSurface& surface, const DrawnCurve& drawn) {
  // Declared before the generator and the painter that write into it, so it is destroyed after
  // them.
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&out);
  // No size: the generator would state it in millimetres at its own
  // resolution (500 px became 176.389 mm, 667 px in a 96 dpi viewer). The
  // size in pixels is written into the root element below.
  svg.setViewBox(QRect(0, 0, surface.Width(), surface.Height()));
  svg.setTitle(QStringLiteral("Result"));
  svg.setDescription(QStringLiteral("%1 points").arg(ResultCount(ws)));
  QPainter painter(&svg);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  const std::vector<CurveSegment>& segments = drawn.segments;
  // Each pass draws one unbroken run: segments A-B, B-C, D-E give the paths A-B-C and D-E. The run
  // takes at least one segment, so start always advances; no segments means no paths.
  for (size_t start = 0; start < segments.size();) {
    QPainterPath run;
    run.moveTo(segments[start].a.x, segments[start].a.y);
    run.lineTo(segments[start].b.x, segments[start].b.y);
    size_t i = start + 1;
    for (; i < segments.size() && segments[i].a == segments[i - 1].b; ++i)
      run.lineTo(segments[i].b.x, segments[i].b.y);
    painter.drawPath(run);
    start = i;
  }
  // The generator completes its document when painting ends, so the buffer must not be read before
  // this.
  painter.end();
  std::string text = out.data().toStdString();
  const size_t root = text.find("<svg");
  if (root != std::string::npos) {
    // The offset 4 is the length of the text searched for, which puts the attributes directly
    // behind the root element's name.
    text.insert(root + 4, " width=\"" + std::to_string(surface.Width()) + "\" height=\"" +
                              std::to_string(surface.Height()) + "\"");
  }
  return text;
}

}  // namespace

const ResultFormatRow& ResultFormatOf(ResultFormat format) {
  for (const ResultFormatRow& row : kResultFormats) {
    if (row.format == format) return row;
  }
  return kResultFormats[0];  // unreachable: every format has its row
}

// Both sides go through UpperExtension, so the lower-case extensions in the table match a name in
// any case.
std::optional<ResultFormat> ResultFormatOfName(std::string_view path) {
  const std::string ext = UpperExtension(path);
  for (const ResultFormatRow& row : kResultFormats) {
    if (ext == UpperExtension(row.extension)) return row.format;
  }
  return std::nullopt;
}

bool WriteResult(const std::string& path, ResultFormat format, const Workspace& ws,
                 const DrawSurface& surface, const DrawnCurve& drawn, const PngProgress& progress) {
  std::string bytes;
  switch (format) {
    case ResultFormat::Vertices:
      // This format writes its own file and returns; the others build all their bytes first and
      // share the ReplaceFile call at the end.
      WriteVertices(path, VertexLines(ws));
      return true;
    case ResultFormat::Csv:
      bytes = CsvText(ws);
      break;
    case ResultFormat::Svg:
      bytes = SvgText(ws, surface, drawn);
      break;
    case ResultFormat::Png: {
      std::optional<std::string> png = EncodePng(surface.Image(), progress);
      // Leaving before ReplaceFile is what keeps a stopped encoding from touching the file at
      // path.
      if (!png) return false;
      bytes = std::move(*png);
      break;
    }
  }
  ReplaceFile(path, bytes);
  return true;
}

}  // namespace pelorin
