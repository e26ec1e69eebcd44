#pragma once
// A saved SVG read back: the root's size and view box, and every path as the
// points its "M x,y L x,y ..." data passes.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <cstdint>
#include <string>
#include <vector>

#include "core/DrawnCurve.h"
#include "core/Point.h"

namespace pelorin::test_support {

struct SvgDrawing {
  QString width, height, viewBox;  // the root's attributes, as written
  std::vector<std::vector<TPoint>> paths;
  bool transformed = false;  // some element has a transform
  // Empty when the file is well formed and every path is M then L steps.
  std::string error;
};

inline SvgDrawing ParseSvg(const std::string& text) {
  SvgDrawing svg;
  QXmlStreamReader xml(QByteArray::fromStdString(text));
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.attributes().hasAttribute("transform")) svg.transformed = true;
    if (xml.name() == QStringLiteral("svg")) {
      svg.width = xml.attributes().value("width").toString();
      svg.height = xml.attributes().value("height").toString();
      svg.viewBox = xml.attributes().value("viewBox").toString();
    }
    if (xml.name() != QStringLiteral("path")) continue;
    std::vector<TPoint> path;
    for (const QString& step :
         xml.attributes().value("d").toString().split(' ', Qt::SkipEmptyParts)) {
      const QStringList xy = step.mid(1).split(',');
      if ((step[0] == 'M') != path.empty() || (step[0] != 'M' && step[0] != 'L') ||
          xy.size() != 2) {
        svg.error += "bad step " + step.toStdString() + "; ";
      }
      path.push_back({static_cast<int32_t>(xy.value(0).toDouble()),
                      static_cast<int32_t>(xy.value(1).toDouble())});
    }
    svg.paths.push_back(path);
  }
  if (xml.hasError()) svg.error += xml.errorString().toStdString();
  return svg;
}

// The segments the paths draw, in order: each pair of points following each
// other in a path.
inline std::vector<std::pair<TPoint, TPoint>> SegmentsOf(const SvgDrawing& svg) {
  std::vector<std::pair<TPoint, TPoint>> segments;
  for (const std::vector<TPoint>& path : svg.paths) {
    for (size_t i = 1; i < path.size(); ++i) segments.emplace_back(path[i - 1], path[i]);
  }
  return segments;
}

// The same for a drawn curve.
inline std::vector<std::pair<TPoint, TPoint>> SegmentsOf(const DrawnCurve& curve) {
  std::vector<std::pair<TPoint, TPoint>> segments;
  for (const CurveSegment& s : curve.segments) segments.emplace_back(s.a, s.b);
  return segments;
}

}  // namespace pelorin::test_support
