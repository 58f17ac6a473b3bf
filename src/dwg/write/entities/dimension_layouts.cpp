// Layouts of the seven DIMENSION types (20 to 26), each with its own definition points.
#include "dwg/write/entities/entity_layouts.h"
#include "model/entities/dimension_entity.h"
#include "model/tables/block.h"

namespace kestrane {

std::int32_t DwgDimensionType(const TsgDXFDimension& e) {
  switch (e.Flags() & TsgDXFDimension::kTypeMask) {
    case 1: return 22;  // aligned
    case 2: return 24;  // angular by two lines
    case 3: return 26;  // diameter
    case 4: return 25;  // radius
    case 5: return 23;  // angular by three points
    case 6: return 20;  // ordinate
    default: return 21; // rotated (linear)
  }
}

void WriteDimension(TsgDWGLayoutTarget& t, const TsgDXFDimension& e, std::int32_t type) {
  TsgDWGBits& b = t.Bits;
  const std::int32_t flags = e.Flags();
  b.Write3BD(e.GetExtrusion());
  b.Write2RD(e.MiddlePoint);
  b.WriteBD(0);  // elevation
  // Bit 1: the text stands where the dimension puts it; 2: the block is the dimension's own.
  std::uint8_t r = 2 | 8;
  if (!(flags & TsgDXFDimension::kUserText)) r |= 1;
  b.WriteRC(r);
  t.WriteText(e.TextOverride);
  b.WriteBD(DwgRadians(e.TextRotation));
  b.WriteBD(0);  // horizontal direction
  b.Write3BD(e.PScale);
  b.WriteBD(DwgRadians(e.Rotation()));
  b.WriteBS(5);    // attachment point
  b.WriteBS(1);    // line-spacing style
  b.WriteBD(1.0);  // line-spacing factor
  b.WriteBD(-1.0); // actual measurement
  b.Write2RD(e.Point);
  switch (type) {
    case 20:
      b.Write3BD(e.DefPoint);
      b.Write3BD(e.LinDefPoint1);
      b.Write3BD(e.LinDefPoint2);
      b.WriteRC((flags & TsgDXFDimension::kOrdinateX) ? 1 : 0);
      break;
    case 21:
    case 22:
      b.Write3BD(e.LinDefPoint1);
      b.Write3BD(e.LinDefPoint2);
      b.Write3BD(e.DefPoint);
      b.WriteBD(0);  // extension-line rotation
      if (type == 21) b.WriteBD(DwgRadians(e.Rotation()));
      break;
    case 23:
      b.Write3BD(e.DefPoint);
      b.Write3BD(e.LinDefPoint1);
      b.Write3BD(e.LinDefPoint2);
      b.Write3BD(e.RadDefPoint);
      break;
    case 24:
      b.Write2RD(e.ArcDefPoint);
      b.Write3BD(e.LinDefPoint1);
      b.Write3BD(e.LinDefPoint2);
      b.Write3BD(e.RadDefPoint);
      b.Write3BD(e.DefPoint);
      break;
    case 25:
      b.Write3BD(e.DefPoint);     // centre
      b.Write3BD(e.RadDefPoint);  // point on the curve
      b.WriteBD(0);               // leader length
      break;
    case 26:
      // A diameter keeps its far chord point first.
      b.Write3BD(e.RadDefPoint);
      b.Write3BD(e.DefPoint);
      b.WriteBD(0);
      break;
    default:
      break;
  }
  t.Reference(5, t.Objects.DimStyleHandle(e.DimStyleName()));
  // A dimension without block is written with a null block reference.
  t.Reference(5, e.Block() ? t.Objects.BlockRecordHandle(e.Block()->GetName()) : 0);
}

}  // namespace kestrane
