// Layout of MLINE: the vertices with their segment parameters per line of the style.
#include "dwg/write/entities/entity_layouts.h"
#include "model/entities/mline.h"

namespace kestrane {

void WriteMLine(TsgDWGLayoutTarget& t, const TsgCADMLine& e) {
  TsgDWGBits& b = t.Bits;
  b.WriteBD(e.Scale);
  b.WriteRC(static_cast<std::uint8_t>(e.Justification));
  b.Write3BD(e.Point);
  b.Write3BD(e.GetExtrusion());
  b.WriteBS(e.MLineFlags);
  const std::size_t lines = e.Vertices.empty() ? 0 : e.Vertices.front().Elements.size();
  b.WriteRC(static_cast<std::uint8_t>(lines));
  b.WriteBS(static_cast<std::int32_t>(e.Vertices.size()));
  for (const TsgMVertex& v : e.Vertices) {
    b.Write3BD(v.Point);
    b.Write3BD(v.Direction);
    b.Write3BD(v.MiterDirection);
    // Every vertex has the same number of lines as the first.
    for (std::size_t i = 0; i < lines; ++i) {
      if (i >= v.Elements.size()) {
        b.WriteBS(0);
        b.WriteBS(0);
        continue;
      }
      const TsgMVertex::Element& el = v.Elements[i];
      b.WriteBS(static_cast<std::int32_t>(el.Params.size()));
      for (double d : el.Params) b.WriteBD(d);
      b.WriteBS(static_cast<std::int32_t>(el.FillParams.size()));
      for (double d : el.FillParams) b.WriteBD(d);
    }
  }
  THandle style = e.StyleHandle;
  if (e.Style || !e.StyleName.empty()) {
    const THandle byName = t.Objects.MLineStyleHandle(e.StyleName);
    if (byName) style = byName;
  }
  t.Reference(5, style);
}

}  // namespace kestrane
