// Table entities: cell access and the table style they refer to.
#include "model/entities/acad_table.h"

#include "model/core/converter.h"
#include "model/core/group.h"

namespace kestrane {

TsgAcadTableCell* TsgDXFAcadTable::Cell(int row, int column) {
  if (row < 0 || column < 0 || row >= RowCount() || column >= ColumnCount()) return nullptr;
  const size_t i = static_cast<size_t>(row) * static_cast<size_t>(ColumnCount()) +
                   static_cast<size_t>(column);
  return i < Cells.size() ? &Cells[i] : nullptr;
}

TsgDXFAcadTableStyle* TsgDXFAcadTable::FindTableStyle(TsgDXFConverter& conv) const {
  if (TableStyle) return TableStyle;
  if (TableStyleHandle == 0) return nullptr;
  // The style is an object of OBJECTS, read after the table refers to it.
  const TsgDXFGroup* styles = conv.Sections(msTableStyles);
  if (!styles) return nullptr;
  for (int i = 0; i < styles->Count(); ++i)
    if (auto* s = dynamic_cast<TsgDXFAcadTableStyle*>(styles->Items(i)); s && s->Handle() == TableStyleHandle)
      return s;
  return nullptr;
}

}  // namespace kestrane
