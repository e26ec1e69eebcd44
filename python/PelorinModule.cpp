// The Python module `pelorin`: the catalogue's algorithms, the run measures
// and the test ring over numpy arrays of integer points, computed by the
// core with the GIL released.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <charconv>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "core/Algorithms.h"
#include "core/MeasureFields.h"
#include "core/MeasuredRun.h"
#include "core/Point.h"
#include "core/Ring.h"

namespace py = pybind11;

namespace pelorin {
namespace {

// The shortest fixed-point text that reads back as the value.
std::string NumberText(double v) {
  // Fixed notation writes 1e308 out as 309 digits and 1e-300 with 300 decimals, hence the size.
  char text[400];
  const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
  return std::string(text, r.ptr);
}

std::string ShapeText(const py::array& a) {
  std::string s = "(";
  for (py::ssize_t d = 0; d < a.ndim(); ++d) {
    if (d > 0) s += ", ";
    s += std::to_string(a.shape(d));
  }
  return s + (a.ndim() == 1 ? ",)" : ")");
}

// One N x 2 array of integers as points; what names it in messages.
void AppendPoints(const py::handle& object, const std::string& what, std::vector<TPoint>& out) {
  // asarray accepts nested lists as well as arrays, so the checks below see one kind of object
  // whatever the caller passed.
  const py::array any = py::module_::import("numpy").attr("asarray")(object);
  // ndim is tested first because shape(1) raises an index error of its own on an array of one
  // dimension.
  if (any.ndim() != 2 || any.shape(1) != 2)
    throw py::value_error(what + " must be an N x 2 array of points, got shape " + ShapeText(any));
  // Floats and booleans are refused here, since the forced cast below would cut 1.7 to 1 without a
  // word. A plain empty list has one dimension and fails earlier; an integer array of shape (0, 2)
  // passes and adds nothing.
  const char kind = any.dtype().kind();
  if (kind != 'i' && kind != 'u')
    throw py::value_error(what + " must hold integers, got dtype " +
                          std::string(py::str(any.dtype())));
  if (any.shape(0) > kCapacity)
    throw py::value_error(what + " holds " + std::to_string(any.shape(0)) + " points; at most " +
                          std::to_string(kCapacity) + " fit");
  // One type for the loop, whatever the integer width or layout of the input. 64 bits leave room
  // to see a value such as 3000000000 and refuse it, where a direct cast to 32 bits would wrap it.
  const auto values = py::array_t<int64_t, py::array::c_style | py::array::forcecast>::ensure(any);
  const auto v = values.unchecked<2>();
  for (py::ssize_t i = 0; i < v.shape(0); ++i) {
    for (int c = 0; c < 2; ++c) {
      if (v(i, c) < std::numeric_limits<int32_t>::min() ||
          v(i, c) > std::numeric_limits<int32_t>::max())
        throw py::value_error(what + ": point " + std::to_string(i) + " has a coordinate " +
                              std::to_string(v(i, c)) + " outside the 32-bit range");
    }
    out.push_back({static_cast<int32_t>(v(i, 0)), static_cast<int32_t>(v(i, 1))});
  }
  // Unsigned values above the 32-bit range wrap in the cast above; refuse them.
  if (kind == 'u' && any.itemsize() == 8) {
    const auto u = py::array_t<uint64_t, py::array::c_style | py::array::forcecast>::ensure(any)
                       .unchecked<2>();
    for (py::ssize_t i = 0; i < u.shape(0); ++i)
      if (u(i, 0) > INT32_MAX || u(i, 1) > INT32_MAX)
        throw py::value_error(what + ": point " + std::to_string(i) +
                              " has a coordinate outside the 32-bit range");
  }
}

// An array, or a list of arrays (strokes) joined with (-1, -1) separators.
std::vector<TPoint> PointsOf(const py::handle& object, const char* what) {
  std::vector<TPoint> points;
  if (py::isinstance<py::list>(object) || py::isinstance<py::tuple>(object)) {
    const py::sequence strokes = py::reinterpret_borrow<py::sequence>(object);
    // A list counts as strokes only when it is not empty and every element is a numpy array. [[1,
    // 2], [3, 4]] is therefore one array of two points, and a list mixing arrays with plain lists
    // is read as one array too.
    bool arrays = py::len(strokes) > 0;
    for (const py::handle s : strokes) arrays = arrays && py::isinstance<py::array>(s);
    if (arrays) {
      for (size_t k = 0; k < py::len(strokes); ++k) {
        // Separators go between strokes, also next to an empty one: strokes of 2, 0 and 3 points
        // make 2 + 1 + 0 + 1 + 3 = 7 items.
        if (k > 0) points.push_back(kSeparator);
        AppendPoints(strokes[k], std::string(what) + " stroke " + std::to_string(k), points);
      }
      // AppendPoints limits each stroke alone; the sum with the separators can still exceed the
      // capacity, as two full strokes do.
      if (points.size() > static_cast<size_t>(kCapacity))
        throw py::value_error(std::string(what) + ": the strokes and their separators make " +
                              std::to_string(points.size()) + " points; at most " +
                              std::to_string(kCapacity) + " fit");
      return points;
    }
  }
  AppendPoints(object, what, points);
  return points;
}

py::array_t<int32_t> ArrayOf(const std::vector<TPoint>& points) {
  py::array_t<int32_t> a({static_cast<py::ssize_t>(points.size()), py::ssize_t{2}});
  auto m = a.mutable_unchecked<2>();
  for (size_t i = 0; i < points.size(); ++i) {
    m(i, 0) = points[i].x;
    m(i, 1) = points[i].y;
  }
  return a;
}

// Returns the catalogue's entry itself, not a copy; an unknown name becomes a ValueError that
// lists the valid short names.
const Algorithm& AlgorithmNamed(const std::string& name) {
  const Algorithm* a = FindAlgorithm(name);
  if (a == nullptr) {
    std::string names;
    for (const Algorithm& each : Algorithms())
      names += (names.empty() ? "" : ", ") + std::string(each.shortName);
    throw py::value_error("no algorithm is called \"" + name + "\"; the algorithms are " + names);
  }
  return *a;
}

py::array_t<int32_t> Run(const Algorithm& algorithm, const py::object& points, double parameter,
                         bool closed) {
  // The points are copied out of numpy while the GIL is held; after the release another Python
  // thread may run and alter the array.
  const std::vector<TPoint> items = PointsOf(points, "points");
  std::vector<TPoint> result;
  {
    // The inner scope ends before ArrayOf, which creates a Python object and needs the GIL again.
    // An exception from the algorithm also takes it back on the way out.
    py::gil_scoped_release released;
    result = RunAlgorithm(algorithm, items, parameter, closed);
  }
  return ArrayOf(result);
}

py::dict Measure(const py::object& input, const py::object& result, bool closed,
                 const py::object& algorithm) {
  const std::vector<TPoint> a = PointsOf(input, "input");
  const std::vector<TPoint> b = PointsOf(result, "result");
  // Resolved before the GIL is released, as it reads a Python object and may throw for an unknown
  // name.
  const Algorithm* drawnAs = algorithm.is_none() ? nullptr : &AlgorithmNamed(py::str(algorithm));
  RunMeasures m;
  {
    py::gil_scoped_release released;
    if (drawnAs) {
      m = MeasureAlgorithmRun(*drawnAs, a, b, closed);
    } else {
      auto drawn = [closed](const std::vector<TPoint>& p) {
        return BuildDrawnCurve(p, DrawRule{true, closed, p.empty() ? TPoint{} : p.front()});
      };
      m = MeasureRun(drawn(a), drawn(b));
    }
  }
  py::dict d;
  // Each field gets a key; one without a value is None, so callers can tell a missing figure from
  // 0 and need not test for the key.
  for (const MeasureField& f : MeasureFieldsOf(m)) {
    const py::str key(std::string(f.name));
    if (!f.value)
      d[key] = py::none();
    else if (f.integer)
      d[key] = py::int_(static_cast<long long>(*f.value));
    else
      d[key] = py::float_(*f.value);
  }
  return d;
}

py::list Strokes(const py::object& points) {
  const std::vector<TPoint> all = PointsOf(points, "points");
  py::list strokes;
  std::vector<TPoint> stroke;
  // Runs one step past the end so that the last stroke is flushed by the same branch as the
  // others; the index test comes first, which keeps all[i] in range. A, separator, separator, B
  // gives two arrays: the empty stroke between them is left out, so joining them again makes one
  // separator less.
  for (size_t i = 0; i <= all.size(); ++i) {
    if (i == all.size() || IsSeparator(all[i])) {
      if (!stroke.empty()) strokes.append(ArrayOf(stroke));
      stroke.clear();
    } else {
      stroke.push_back(all[i]);
    }
  }
  return strokes;
}

py::list AlgorithmList() {
  py::list list;
  for (const Algorithm& a : Algorithms()) {
    const AlgorithmParameter& p = a.parameter;
    py::dict parameter;
    parameter["name"] = std::string(p.name);
    parameter["unit"] = std::string(p.unit);
    parameter["min"] = p.min;
    parameter["max"] = p.max;
    parameter["preset"] = p.preset;
    parameter["integer"] = p.integer;
    py::dict entry;
    entry["name"] = std::string(a.name);
    entry["short_name"] = std::string(a.shortName);
    entry["summary"] = std::string(a.summary);
    // A kind other than Simplifier is reported as a smoother; a third kind would need its own case
    // here.
    entry["kind"] = a.kind == AlgorithmKind::Simplifier ? "simplifier" : "smoother";
    entry["parameter"] = parameter;
    entry["honours_separators"] = a.honoursSeparators;
    list.append(entry);
  }
  return list;
}

}  // namespace
}  // namespace pelorin

PYBIND11_MODULE(pelorin, m) {
  using namespace pelorin;
  m.doc() =
      "Polyline simplification and smoothing with the window's algorithms and certified "
      "measures. Points are N x 2 integer arrays; a list of arrays is a set of strokes, joined "
      "with (-1, -1) separators.";
  // The names pybind11 keeps pointers to live as long as the module.
  static std::deque<std::string> texts;
  // A deque leaves its elements in place when it grows at the end. In a vector, growth would move
  // the strings, and pointers to short ones, kept inside the string object, would dangle.
  auto keep = [](std::string s) { return texts.emplace_back(std::move(s)).c_str(); };
  for (const Algorithm& a : Algorithms()) {
    // The lambda below keeps this pointer after the loop, so the entries that Algorithms() gives
    // must stay in place as long as the module is used.
    const Algorithm* algorithm = &a;
    const AlgorithmParameter& p = a.parameter;
    std::string doc = std::string(a.summary) + " (" + std::string(a.name) + ").\n\n" +
                      std::string(p.name) + ": " + NumberText(p.min) + " .. " + NumberText(p.max) +
                      (p.unit.empty() ? "" : " " + std::string(p.unit)) +
                      (p.integer ? ", whole" : "") +
                      ".\nclosed: whether the curve runs back from its last point to its first "
                      "(the window's ClosedCurve).\nReturns a new N x 2 int32 array.";
    // The parameter's catalogue name becomes the keyword, so an algorithm whose parameter is
    // called tolerance takes tolerance=2; when it is left out, the preset applies.
    m.def(
        keep(std::string(a.shortName)),
        [algorithm](const py::object& points, double parameter, bool closed) {
          return Run(*algorithm, points, parameter, closed);
        },
        py::arg("points"), py::arg(keep(std::string(p.name))) = p.preset, py::arg("closed") = true,
        keep(doc));
  }
  m.def(
      "run",
      [](const std::string& name, const py::object& points, const py::object& parameter,
         bool closed) {
        // The name is looked up before the points are read, so a wrong name is reported first.
        // None selects the preset; other values go through pybind11's conversion to double, which
        // raises if it fails.
        const Algorithm& a = AlgorithmNamed(name);
        return Run(a, points, parameter.is_none() ? a.parameter.preset : parameter.cast<double>(),
                   closed);
      },
      py::arg("algorithm"), py::arg("points"), py::arg("parameter") = py::none(),
      py::arg("closed") = true,
      "Runs the algorithm of that name or short name (parameter None: its preset).");
  m.def("measure", &Measure, py::arg("input"), py::arg("result"), py::arg("closed") = true,
        py::arg("algorithm") = py::none(),
        "The measures of result against input as a dict (the runs.csv names; None where a "
        "figure does not exist). Crossings are counted up to crossing_cap: crossings equal to "
        "it means at least that many, and touchings is then None (not counted). algorithm: measure "
        "both curves as that algorithm's command "
        "draws them (the smoothers take a separator as a point); by default a separator lifts "
        "the pen.");
  m.def(
      "ring",
      [](int32_t seed, int n, int radius, int rnd_range) {
        if (n < 0 || n > kCapacity)
          throw py::value_error("n must lie in 0 .. " + std::to_string(kCapacity) + ", got " +
                                std::to_string(n));
        if (radius < 0 || rnd_range < 0)
          throw py::value_error("radius and rnd_range must not be negative");
        std::vector<TPoint> points;
        {
          py::gil_scoped_release released;
          points = RingPoints(seed, n, radius, rnd_range);
        }
        return ArrayOf(points);
      },
      py::arg("seed") = 2021, py::arg("n") = 200, py::arg("radius") = 180,
      py::arg("rnd_range") = 45,
      "The window's test ring (InitRandom with that Seed, NumPoints, BLRadius and RndRange), "
      "around its centre (250, 250).");
  m.def("strokes", &Strokes, py::arg("points"),
        "The strokes of an array with (-1, -1) separators, as a list of arrays (empty strokes "
        "left out).");
  // A list that holds no arrays takes PointsOf's path for a single array: an empty one has shape
  // (0,) there and is refused.
  m.def(
      "join_strokes", [](const py::list& strokes) { return ArrayOf(PointsOf(strokes, "strokes")); },
      py::arg("strokes"), "One array of the strokes with a (-1, -1) separator between them.");
  m.def("algorithms", &AlgorithmList,
        "Every algorithm: its name, short name, summary, kind and parameter.");
  // Plain values set at import: assigning to these attributes in Python leaves the checks above
  // unchanged.
  m.attr("capacity") = kCapacity;
  m.attr("crossing_cap") = kMeasuredCrossingCap;
}
