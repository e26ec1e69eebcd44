#pragma once
// The one set of point buffers and counters that every command shares.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Point.h"

namespace pelorin {

struct Workspace {
  TPointArr pinn;                // input items: ring, points file or stroke; may hold separators
  TPointArr pcur;                // the current polyline; algorithms read pcur[0 .. nPoints-1]
  TPointArr pout;                // copy of the input, or the output of the last smoother/decimation
  std::vector<int32_t> indexes;  // Douglas-Peucker positions in pcur
  std::vector<double> kernel;    // FIR weights, resized by every FIR run
  int32_t nPoints = 0;           // points of the polyline being processed
  int32_t nCount = 0;            // points of the result; length of pcur after a command
  bool bStop = false;            // stop flag polled by long loops
  std::string dataFileName;      // the file the next load reads
  std::string dataFileExt;       // upper-case extension of dataFileName, dot included

  // Sizes pinn, pcur, pout and indexes to kCapacity zero entries; counters to 0.
  void Allocate();
  // Sizes every buffer to zero and empties the file name and extension.
  void Release();
  // pcur[i] := pinn[i]; pout[i] := pinn[i].
  void LoadInput(int i);
  // pcur[l] := vertices[l] for l < count.
  void Commit(const TPoint* vertices, int count);
};

}  // namespace pelorin
