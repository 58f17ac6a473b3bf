// Members of replacement groups: common properties and paths as polylines.
#include "model/export/replacement_members.h"

#include <cmath>

#include "model/entities/polyline_entities.h"

namespace kestrane {

// Turns a checked list of points into a polyline that takes the place of a source entity, choosing
// 2D or 3D from the heights before it sets flags, copies properties and adds vertices.
void CopyCommonProperties(TsgDXFEntity& member, const TsgDXFEntity& source,
                          TsgDXFConverter& conv) {
  member.SetLayer(source.Layer());
  member.SetColorCAD(source.GetColorCAD());
  member.SetLineType(source.LineType());
  member.SetLineTypeScale(source.LineTypeScale());
  member.SetLineWeight(source.LineWeight());
  member.SetVisible(source.Visible());
  member.SetConverter(&conv);
}

std::unique_ptr<TsgDXFPolyline> MakePathPolyline(std::span<const TFPoint> points, bool closed,
                                                 const TsgDXFEntity& source,
                                                 TsgDXFConverter& conv) {
  if (points.size() < 2) return nullptr;
  // One coordinate that is not finite rejects the whole path, so no partial polyline comes back.
  for (const TFPoint& p : points)
    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z)) return nullptr;
  const double z = points.front().Z;
  bool flat = true;
  // The tolerance grows with the height: at z = 1000 it is about 1e-6, so 1000.0000005 still
  // counts as flat and its vertex takes the first point's z.
  for (const TFPoint& p : points) flat = flat && std::abs(p.Z - z) <= 1e-9 * (1 + std::abs(z));
  auto poly = std::make_unique<TsgDXFPolyline>();
  std::int32_t flags = closed ? 1 : 0;
  if (!flat) flags |= TsgDXFPolyline::k3dPolyline;
  poly->SetFlags(flags);  // before the properties: visibility is a flag bit
  CopyCommonProperties(*poly, source, conv);
  if (flat) poly->Point.Z = z;
  for (const TFPoint& p : points) {
    auto v = std::make_unique<TsgDXFVertex>();
    if (flat) {
      v->Point = {p.X, p.Y, z};
    } else {
      // Each vertex of a 3D path carries its own flag and keeps its own height.
      v->SetFlags(TsgDXFVertex::k3dPolylineVertex);
      v->Point = p;
    }
    poly->AddEntity(std::move(v));
  }
  return poly;
}

}  // namespace kestrane
