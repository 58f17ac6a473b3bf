// DWG decoder of ACAD_TABLE: the table is kept as a reference to the anonymous block that shows it.
#include <algorithm>

#include "dwg/objects/entity_decoders.h"

namespace kestrane {

void TdwgAcadTable::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  M().Point = R.Read3BD(p);
  p = std::max(p, MainDataEnd(frame_));  // the table's own data is not decoded
}

void TdwgAcadTable::ReadEntityHandles() {
  block_ = S.ReadHandle(frame_.Handle);
  tableStyle_ = S.ReadHandle(frame_.Handle);  // kept, not used
}

}  // namespace kestrane
