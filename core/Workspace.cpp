/*
 * Gives the shared buffers their life cycle: Allocate must come before LoadInput or Commit, which
 * index without bounds checks.
 */
#include "core/Workspace.h"

namespace pelorin {

void Workspace::Allocate() {
  pinn.assign(kCapacity, TPoint{});
  pcur.assign(kCapacity, TPoint{});
  pout.assign(kCapacity, TPoint{});
  indexes.assign(kCapacity, 0);
  nPoints = 0;
  nCount = 0;
}

void Workspace::Release() {
  pinn.clear();
  pcur.clear();
  pout.clear();
  indexes.clear();
  kernel.clear();
  // clear() keeps the capacity; shrink_to_fit asks for the memory back.
  pinn.shrink_to_fit();
  pcur.shrink_to_fit();
  pout.shrink_to_fit();
  indexes.shrink_to_fit();
  kernel.shrink_to_fit();
  dataFileName.clear();
  dataFileExt.clear();
}

void Workspace::LoadInput(int i) {
  pcur[i] = pinn[i];
  pout[i] = pinn[i];
}

void Workspace::Commit(const TPoint* vertices, int count) {
  // Entries from count on keep their old values, and nCount is unchanged.
  for (int l = 0; l < count; ++l) pcur[l] = vertices[l];
}

}  // namespace pelorin
