// Table entities: cell access.
#include "model/entities/acad_table.h"

namespace kestrane {

TsgAcadTableCell* TsgDXFAcadTable::Cell(int row, int column) {
  if (row < 0 || column < 0 || row >= RowCount() || column >= ColumnCount()) return nullptr;
  const size_t i = static_cast<size_t>(row) * static_cast<size_t>(ColumnCount()) +
                   static_cast<size_t>(column);
  return i < Cells.size() ? &Cells[i] : nullptr;
}

}  // namespace kestrane
