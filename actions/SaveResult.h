#pragma once
// The current result, pcur[0 .. nCount-1], saved where the user chooses, in
// one of four formats. Separators, (-1, -1), split the result into strokes.

#include <optional>
#include <string>
#include <string_view>

#include "core/DrawnCurve.h"
#include "core/Workspace.h"
#include "render/DrawSurface.h"
#include "render/PngEncoder.h"

namespace pelorin {

enum class ResultFormat {
  Vertices,  // the vertices.txt lines: "x, y" and CR LF each, separators as "-1, -1"
  Csv,       // a header "x,y", then "x,y" a point, CR LF each; an empty line between strokes
  Svg,       // the segments the surface shows, a path per unbroken run, at the surface's size
  Png,       // the surface
};

struct ResultFormatRow {
  ResultFormat format;
  std::string_view name;       // as the save dialog lists it
  std::string_view extension;  // lower case, dot included
};

// Every format, in the order the save dialog lists them.
inline constexpr ResultFormatRow kResultFormats[] = {
    {ResultFormat::Vertices, "Vertices text", ".txt"},
    {ResultFormat::Csv, "CSV, x,y", ".csv"},
    {ResultFormat::Svg, "SVG drawing", ".svg"},
    {ResultFormat::Png, "PNG picture of the surface", ".png"},
};

const ResultFormatRow& ResultFormatOf(ResultFormat format);

// The format a file name's extension names (any case); nullopt for none.
std::optional<ResultFormat> ResultFormatOfName(std::string_view path);

// Writes the file as ReplaceFile does (io/FileReplace.h); throws
// PlatformError ("Cannot create file ..." with the path and the reason).
// drawn is the result as the surface shows it: the SVG draws exactly its
// segments (the closing line included), one path for each run of segments
// that join end to start, on a drawing whose width and height are the
// surface's in pixels. Its coordinates are written with six significant
// digits: a point a million pixels or more off the origin loses its last
// digits there.
// A PNG is encoded with progress (render/PngEncoder.h); when progress stops
// it, nothing is written and the result is false.
bool WriteResult(const std::string& path, ResultFormat format, const Workspace& ws,
                 const DrawSurface& surface, const DrawnCurve& drawn,
                 const PngProgress& progress = {});

}  // namespace pelorin
