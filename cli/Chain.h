#pragma once
// The chain a run applies: catalogue algorithms by name or short name, each
// with its parameter, in order.

#include <string>
#include <string_view>
#include <vector>

#include "core/Algorithms.h"

namespace pelorin {

struct ChainStep {
  const Algorithm* algorithm = nullptr;
  double parameter = 0;
};

// A value as the help and the messages write it: the shortest fixed-point
// text that reads back as the same double ("." whatever the locale).
std::string ParameterText(double value);

// A parameter as typed ("2", "0.5", "1e3"): the whole text must be a finite
// number in the algorithm's range, whole where the algorithm needs it.
// Throws std::invalid_argument naming the algorithm, the parameter and the
// text.
double ParseParameter(const Algorithm& algorithm, std::string_view text);

// "dp:2,sd:2,fir:8,fft:200": steps separated by commas, each a name and,
// after a colon, its parameter (left out: the catalogue's preset). Throws
// std::invalid_argument for an empty chain or step, an unknown name (the
// message lists the known short names) or a bad parameter.
std::vector<ChainStep> ParseChain(std::string_view text);

}  // namespace pelorin
