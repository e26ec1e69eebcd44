/*
 * Reads the text of a chain into steps that are ready to run. ParseChain cuts it at commas, looks
 * up each name in the catalogue and hands what follows a colon to ParseParameter, which checks it
 * against that algorithm's limits. A step keeps a pointer to its algorithm and does not own it.
 */
#include "cli/Chain.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace pelorin {
namespace {

std::string KnownNames() {
  std::string names;
  for (const Algorithm& a : Algorithms()) {
    if (!names.empty()) names += ", ";
    names += a.shortName;
  }
  return names;
}

}  // namespace

std::string ParameterText(double v) {
  // to_chars writes no terminating zero, so the string ends at r.ptr. 1000 comes out as "1000",
  // never with an exponent.
  char text[400];  // fixed notation of any double fits
  const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
  return std::string(text, r.ptr);
}

double ParseParameter(const Algorithm& algorithm, std::string_view text) {
  const std::string what = std::string(algorithm.shortName) + ": the " +
                           std::string(algorithm.parameter.name) + " \"" + std::string(text) + "\"";
  double value = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "2x" is caught by r.ptr. It also
  // accepts "inf" and "nan"; NaN has to go here because it would pass both range comparisons
  // below.
  if (text.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(value))
    throw std::invalid_argument(what + " is not a number");
  const AlgorithmParameter& p = algorithm.parameter;
  if (value < p.min || value > p.max)
    throw std::invalid_argument(what + " lies outside " + ParameterText(p.min) + " .. " +
                                ParameterText(p.max));
  // Judges the value, not its spelling: "1e3" passes, "2.5" does not.
  if (p.integer && value != std::floor(value))
    throw std::invalid_argument(what + " must be a whole number");
  return value;
}

std::vector<ChainStep> ParseChain(std::string_view text) {
  std::vector<ChainStep> steps;
  size_t begin = 0;
  for (;;) {
    const size_t comma = text.find(',', begin);
    const std::string_view step = text.substr(
        begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin);
    // Also catches an empty chain, which arrives here as one empty step, and a trailing comma.
    if (step.empty())
      throw std::invalid_argument("the chain \"" + std::string(text) + "\" has an empty step");
    const size_t colon = step.find(':');
    const std::string_view name = step.substr(0, colon);
    const Algorithm* algorithm = FindAlgorithm(name);
    if (algorithm == nullptr)
      throw std::invalid_argument("no algorithm is called \"" + std::string(name) +
                                  "\"; the algorithms are " + KnownNames());
    // "dp" takes the preset, but "dp:" passes an empty text on and is refused. Only the first
    // colon separates, so "dp:2:3" fails on "2:3".
    const double parameter = colon == std::string_view::npos
                                 ? algorithm->parameter.preset
                                 : ParseParameter(*algorithm, step.substr(colon + 1));
    steps.push_back({algorithm, parameter});
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
  return steps;
}

}  // namespace pelorin
