// The four formats of a saved result.

#include "actions/SaveResult.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>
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
  return std::clamp(ws.nCount, 0, static_cast<int>(ws.pcur.size()));
}

std::string VerticesText(const Workspace& ws) {
  std::string text;
  const int n = ResultCount(ws);
  for (int i = 0; i < n; ++i) text += FormatVertex(ws.pcur[i]) + "\r\n";
  return text;
}

std::string CsvText(const Workspace& ws) {
  std::string text = "x,y\r\n";
  const int n = ResultCount(ws);
  for (int i = 0; i < n; ++i) {
    const TPoint& p = ws.pcur[i];
    text += IsSeparator(p) ? std::string("\r\n") : FormatD(p.x) + "," + FormatD(p.y) + "\r\n";
  }
  return text;
}

std::string SvgText(const Workspace& ws, const DrawSurface& surface) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&out);
  svg.setSize(QSize(surface.Width(), surface.Height()));
  svg.setViewBox(QRect(0, 0, surface.Width(), surface.Height()));
  svg.setTitle(QStringLiteral("Result"));
  svg.setDescription(QStringLiteral("%1 points").arg(ResultCount(ws)));
  QPainter painter(&svg);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  const int n = ResultCount(ws);
  for (int start = 0; start < n;) {
    if (IsSeparator(ws.pcur[start])) {
      ++start;
      continue;
    }
    QPainterPath stroke;
    stroke.moveTo(ws.pcur[start].x, ws.pcur[start].y);
    int i = start + 1;
    for (; i < n && !IsSeparator(ws.pcur[i]); ++i) stroke.lineTo(ws.pcur[i].x, ws.pcur[i].y);
    painter.drawPath(stroke);
    start = i;
  }
  painter.end();
  return out.data().toStdString();
}

std::string PngBytes(const DrawSurface& surface) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  surface.Image().save(&out, "PNG");
  return out.data().toStdString();
}

}  // namespace

const ResultFormatRow& ResultFormatOf(ResultFormat format) {
  for (const ResultFormatRow& row : kResultFormats) {
    if (row.format == format) return row;
  }
  return kResultFormats[0];  // unreachable: every format has its row
}

std::optional<ResultFormat> ResultFormatOfName(std::string_view path) {
  const std::string ext = UpperExtension(path);
  for (const ResultFormatRow& row : kResultFormats) {
    std::string upper(row.extension);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (ext == upper) return row.format;
  }
  return std::nullopt;
}

std::string ResultBytes(ResultFormat format, const Workspace& ws, const DrawSurface& surface) {
  switch (format) {
    case ResultFormat::Vertices: return VerticesText(ws);
    case ResultFormat::Csv: return CsvText(ws);
    case ResultFormat::Svg: return SvgText(ws, surface);
    case ResultFormat::Png: return PngBytes(surface);
  }
  return {};
}

void WriteResult(const std::string& path, ResultFormat format, const Workspace& ws, const DrawSurface& surface) {
  const std::string bytes = ResultBytes(format, ws, surface);
  if (bytes.empty() && format == ResultFormat::Png) {
    ThrowFileError("write", path, "The picture could not be encoded as PNG.");
  }
  ReplaceFile(path, bytes);
}

}  // namespace pelorin
