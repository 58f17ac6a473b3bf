// Entities defined by up to four points: completion, boxes and copying.
#include "model/entities/point_entities.h"

#include "model/core/converter.h"
#include "model/geometry/ocs.h"

namespace kestrane {

void TsgDXFPoint::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFCustomVertex::AssignEntity(source);
  // The extrusion comes through the virtual getter, so a source of another kind still passes it
  // on, while location, thickness and angle need a real point as source.
  Extrusion = source.GetExtrusion();
  if (auto* p = dynamic_cast<const TsgDXFPoint*>(&source)) {
    Point = p->Point;
    Thickness = p->Thickness;
    Angle = p->Angle;
  }
}

void TsgDXFLine::GetBox(TFRect& box) const {
  box = TFRect{};
  box.Add(Point);
  box.Add(Point1);
}

void TsgDXFLine::AfterLoad(TsgDXFConverter& conv) {
  if (!Layer()) SetLayer(conv.ObtainLayer("0"));
  TsgDXFPenLine::AfterLoad(conv);
}

void TsgDXFLine::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFPenLine::AssignEntity(source);
  if (auto* l = dynamic_cast<const TsgDXFLine*>(&source)) {
    Point = l->Point;
    Point1 = l->Point1;
  }
}

std::array<TFPoint, 4> TsgDXFSolid::WorldCorners() const {
  std::array<TFPoint, 4> c = Corners();
  // The corners are turned only when there is an extrusion, and the axes are worked out once for
  // all four.
  if (HasExtrusion()) {
    const TsgOcsAxes axes = OcsAxes(GetExtrusion());
    for (TFPoint& p : c) p = OcsToWcs(p, axes);
  }
  return c;
}

void TsgDXFSolid::GetBox(TFRect& box) const {
  box = TFRect{};
  for (const TFPoint& p : WorldCorners()) box.Add(p);
}

void TsgDXFSolid::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFLine::AssignEntity(source);
  if (auto* s = dynamic_cast<const TsgDXFSolid*>(&source)) {
    // A plain line as source fills only Point and Point1, through the base call, and leaves these
    // two corners as they were.
    Point2 = s->Point2;
    Point3 = s->Point3;
  }
}

void TsgDXF3dFace::GetBox(TFRect& box) const {
  box = TFRect{};
  // Uses Corners() and not WorldCorners(), because a face's corners are already in world
  // coordinates.
  for (const TFPoint& p : Corners()) box.Add(p);
}

void TsgDXF3dFace::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFSolid::AssignEntity(source);
  // SetFlags keeps the low four bits only: source flags of 0x85 are stored as 5.
  SetFlags(source.Flags());
}

}  // namespace kestrane
