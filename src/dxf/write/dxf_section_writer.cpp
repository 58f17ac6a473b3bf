// The DXF writer's section planes (SECTIONOBJECT).
#include "dxf/write/cad_to_dxf.h"
#include "model/entities/section_object.h"

namespace kestrane {

void TsgCADtoDXF::WriteSectionObject(const TsgCADSectionObject& e) {
  if (e.Vertices.size() < 2) return NotWritten(e, "fewer than two vertices");
  WriteEntityHeader(e, "SECTIONOBJECT", "Section");
  WriteInt(90, e.State);
  WriteInt(91, e.SectionFlags);
  WriteString(1, e.Name);
  WritePoint3(10, e.VerticalDirection);
  WriteFloat(40, e.TopHeight);
  WriteFloat(41, e.BottomHeight);
  WriteInt(70, e.IndicatorTransparency);
  const TsgColorCAD& c = e.IndicatorColor;
  if (c.Kind == TsgColorCAD::ckTrue) {
    WriteInt(62, NearestColorIndex(c));
    WriteInt(420, TrueColorToRGB(c));
  } else {
    WriteInt(62, c.Value);
  }
  WriteInt(92, static_cast<std::int64_t>(e.Vertices.size()));
  for (const TFPoint& p : e.Vertices) WritePoint3(11, p);
  WriteInt(93, static_cast<std::int64_t>(e.BackLineVertices.size()));
  // The section settings object (360) is not kept: the plane is written without it.
  for (const TFPoint& p : e.BackLineVertices) WritePoint3(12, p);
}

}  // namespace kestrane
