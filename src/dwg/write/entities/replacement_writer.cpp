// Entities written as something else: the members of their replacement group
// in their place, the curves of solid models as 3D polylines, and the
// invisible point of entities without a form in AutoCAD 2000 files.
#include <cmath>

#include "dwg/write/entities/entity_layouts.h"
#include "dwg/write/entities/entity_writer.h"
#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/entities/acis_entities.h"
#include "model/entities/circular_entities.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/export/replacement_members.h"

namespace kestrane {

namespace {

// Groups within groups deeper than this are written as invisible points.
constexpr int kMaxGroupDepth = 16;

// WriteEntities casts these kinds to TsgCADBasePolyline to compute their points, so a kind added
// here has to derive from it.
bool IsSolidCurve(const TsgDXFEntity& e) {
  const TsgEntityKind k = e.EntityKind();
  return k == ekCircle || k == ekArc || k == ekEllipse;
}

}  // namespace

// Walks groups depth first, so leaves come out in member order at the place of their entity.
// Entities of a block start at depth 0; with the limit of 16, one reached at depth 17 becomes a
// point, which also ends a group that leads back to itself.
void TsgDWGEntityWriter::Expand(TsgDWGEntityObjects& objects, TsgDXFEntity& entity, bool inSolid,
                                bool temporary, TPlan& plan, int depth) {
  const TsgDWGRoad road = depth > kMaxGroupDepth ? TsgDWGRoad::wrInvisiblePoint : DwgRoadOf(entity);
  if (road != TsgDWGRoad::wrReplacement) {
    TLeaf leaf;
    leaf.Entity = &entity;
    // Members made for this save have no lasting handle and take a new one; the others take the
    // one kept for them. Fixing it now lets neighbours link to objects not yet written.
    leaf.Handle = temporary ? objects.Writer().NewHandle() : objects.HandleOf(entity);
    leaf.Road = road;
    leaf.SolidCurve = inSolid && road == TsgDWGRoad::wrObject && IsSolidCurve(entity);
    leaf.Temporary = temporary;
    plan.Leaves.push_back(leaf);
    return;
  }
  TsgDXFGroup* group = entity.ChildGroup();
  bool madeNow = false;
  // A group that already has members is used as it is and is not freed after the save.
  if ((!group || group->Count() == 0) && entity.CanBuildChildGroup()) {
    entity.BuildChildGroup(objects.Writer().Converter());
    group = entity.ChildGroup();
    // A group that is the entity itself, or one the entity keeps, outlives the save.
    madeNow = group && group != static_cast<TsgDXFEntity*>(&entity);
    if (madeNow) plan.Built.push_back(&entity);
  }
  const std::size_t before = plan.Leaves.size();
  // Passed down through nested groups, so a circle two levels below a solid is still written as a
  // 3D polyline.
  const bool solid = inSolid || dynamic_cast<const TsgBrepEntity*>(&entity) != nullptr;
  if (group)
    for (int i = 0; i < group->Count(); ++i)
      if (TsgDXFEntity* member = group->Items(i))
        Expand(objects, *member, solid, temporary || madeNow, plan, depth + 1);
  if (plan.Leaves.size() == before) {
    // Nothing to stand in for the entity: an invisible point keeps its place and handle.
    TLeaf leaf;
    leaf.Entity = &entity;
    leaf.Handle = temporary ? objects.Writer().NewHandle() : objects.HandleOf(entity);
    leaf.Road = TsgDWGRoad::wrInvisiblePoint;
    plan.Leaves.push_back(leaf);
  }
}

void TsgDWGEntityWriter::FreePlan(TPlan& plan) {
  for (TsgDXFEntity* e : plan.Built) e->FreeChildGroup();
  plan.Built.clear();
  // Leaves may point to members of the groups just freed, so they go too.
  plan.Leaves.clear();
}

void TsgDWGEntityWriter::WriteInvisiblePoint(TsgDWGEntityObjects& objects, const TsgDXFEntity& entity,
                                             THandle handle, const TsgDWGExportContext& context) {
  // Also reached from WriteEntity when no object type is found, so those entities are counted as
  // well.
  ++invisible_[std::string(entity.DxfTypeName().empty() ? std::string_view("VERTEX") : entity.DxfTypeName())];
  TsgDXFPoint point;
  point.AssignEntity(entity);
  // Set after AssignEntity, so these values hold whatever it copied from the entity.
  point.SetVisible(false);
  point.Thickness = 0;
  point.Extrusion = cnstExtrusion;
  // Only the two vertex classes supply a position; other entities put the point at the origin.
  if (const auto* base = dynamic_cast<const TsgDXFCustomVertex*>(&entity)) point.Point = base->Point;
  else if (const auto* vertex = dynamic_cast<const TsgDXFVertex*>(&entity)) point.Point = vertex->Point;
  else point.Point = {};
  // Owner, space and links stay as given, but a type forced for the original entity must not carry
  // over to the point.
  TsgDWGExportContext c = context;
  c.ForcedType = 0;
  c.Force = false;
  TsgDWGHandleArray references;
  TsgDWGBits& bits = objects.BeginEntity(kDwgPoint, handle, &point, c, references);
  WritePointData(bits, point);
  objects.Writer().EndObject(references);
}

void TsgDWGEntityWriter::WriteCurveAsPolyline(TsgDWGEntityObjects& objects, const TsgCADBasePolyline& curve,
                                              THandle handle, const TsgDWGExportContext& context) {
  TsgDXFConverter& conv = objects.Writer().Converter();
  TsgDXFPolyline poly;
  CopyCommonProperties(poly, curve, conv);
  poly.Point = {};
  poly.Thickness = curve.Thickness;
  // The 3D polyline layout writes neither base point nor extrusion, so both are set to neutral
  // values.
  poly.SetExtrusion(cnstExtrusion);
  const std::vector<TFPoint> points = curve.ComputedPoints(conv.CurveSegments());
  bool closed = false;
  if (points.size() > 1) {
    const TFPoint& a = points.front();
    const TFPoint& b = points.back();
    // A curve from (5, 0, 0) back to (5, 1e-12, 0) counts as closed, and one ending at (-5, 0, 0)
    // stays open. With fewer than two points there is nothing to compare.
    closed = std::fabs(a.X - b.X) <= 1e-9 && std::fabs(a.Y - b.Y) <= 1e-9 && std::fabs(a.Z - b.Z) <= 1e-9;
  }
  poly.SetFlags(TsgDXFPolyline::k3dPolyline | (closed ? TsgCADBasePolyline::kClosed : 0));
  for (const TFPoint& p : points) {
    auto v = std::make_unique<TsgDXFVertex>();
    v->Point = p;
    v->SetFlags(TsgDXFVertex::k3dPolylineVertex);
    poly.AddEntity(std::move(v));
  }
  TsgDWGExportContext c = context;
  // Forces the polyline type in a copy of the context; the handle stays that of the curve, so its
  // neighbours' links still hold.
  c.ForcedType = kDwgPolyline3D;
  c.Force = true;
  // Passed as temporary because the polyline and its vertices live only until this call returns.
  WriteHeavyPolyline(objects, poly, handle, c, true);
}

}  // namespace kestrane
