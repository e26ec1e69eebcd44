#pragma once
// What one run starts from: a points file read by the window's rules, or
// the window's test ring, with what its runs.csv rows say of it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Point.h"
#include "io/RunLog.h"

namespace pelorin {

struct BatchInput {
  std::string name;      // the path as given, or "ring SEED,N,R,RR"
  std::string stem;      // the base of its output names: file name without extension, "ring-..."
  RunSource source;      // as the window records it
  std::string seedText;  // the seed for a ring (as InitRandom shows it); empty for a file
  std::vector<TPoint> items;
};

struct RingSpec {
  int32_t seed = 0;
  int n = 0;
  int r = 0;
  int rr = 0;
};

// "SEED,N,R,RR": integers in the integer syntax of typed numbers, N, R and
// RR in the ranges of the window's NumPoints, BLRadius and RndRange boxes.
// Throws std::invalid_argument saying which value is wrong.
RingSpec ParseRingSpec(std::string_view text);

// "ring SEED,N,R,RR", as messages name the input.
std::string RingName(const RingSpec& ring);
// "ring-SEED-N-R-RR", the base of its output names.
std::string RingStem(const RingSpec& ring);

// The ring InitRandom makes with that seed and those boxes, at the window's centre.
BatchInput RingInput(const RingSpec& ring);

// How a number the window cannot read is taken.
enum class NumberRule {
  Strict,    // an error naming the line (the window would read it as 0)
  AsWindow,  // 0, as the window reads it
};

// The items of a points file, as the window's InitFromFile loads them: a
// line that trims to empty is skipped, a line without a delimiter is a
// separator, otherwise x and y. Throws std::runtime_error whose text starts
// with the path: a file that cannot be read (with the system's reason), one
// larger than a points file may be, one with more items than fit (naming
// the line of the first one too many), and under Strict a number the
// integer syntax refuses (the line, the text and which coordinate).
BatchInput ReadPointsInput(const std::string& path, NumberRule rule);

}  // namespace pelorin
