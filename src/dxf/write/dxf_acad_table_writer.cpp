// The DXF writer's tables (ACAD_TABLE): for now a reference to the block that
// holds the table's drawing.
#include "dxf/write/cad_to_dxf.h"
#include "model/entities/acad_table.h"

namespace kestrane {

void TsgCADtoDXF::WriteAcadTable(const TsgDXFAcadTable& e) {
  WriteInsert(e);
}

}  // namespace kestrane
