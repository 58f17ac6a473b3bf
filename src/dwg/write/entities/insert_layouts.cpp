// Layouts of the block references: INSERT and MINSERT.
#include <cmath>

#include "dwg/write/entities/entity_layouts.h"
#include "model/entities/insert_entities.h"

namespace kestrane {

namespace {

bool Same(double a, double b) { return std::fabs(a - b) <= 1e-9; }

}  // namespace

void WriteInsertData(TsgDWGBits& b, const TsgDXFInsert& e, bool attributes) {
  b.Write3BD(e.Point);
  const TFPoint& s = e.PScale;
  // 3: (1, 1, 1); 2: (x, x, x); 1: (1, y, z); 0: (x, y, z), y and z against x.
  if (Same(s.X, 1) && Same(s.Y, 1) && Same(s.Z, 1)) {
    b.WriteBB(3);
  } else if (Same(s.Y, s.X) && Same(s.Z, s.X)) {
    b.WriteBB(2);
    b.WriteRD(s.X);
  } else if (Same(s.X, 1)) {
    b.WriteBB(1);
    b.WriteDD(s.Y, 1.0);
    b.WriteDD(s.Z, 1.0);
  } else {
    b.WriteBB(0);
    b.WriteRD(s.X);
    b.WriteDD(s.Y, s.X);
    b.WriteDD(s.Z, s.X);
  }
  b.WriteBD(DwgRadians(e.Angle()));
  b.Write3BD(e.GetExtrusion());
  b.WriteB(attributes);
}

void WriteMInsertGrid(TsgDWGBits& b, const TsgCADMInsert& e) {
  b.WriteBS(e.ColumnCount());
  b.WriteBS(e.RowCount());
  b.WriteBD(e.ColSpacing);
  b.WriteBD(e.RowSpacing);
}

}  // namespace kestrane
