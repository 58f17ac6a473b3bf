// Heavy and lightweight polylines and their vertices: flags, children and boxes.
#include "model/entities/polyline_entities.h"

#include <cmath>
#include <typeinfo>

#include "model/core/converter.h"
#include "model/geometry/ocs.h"

namespace kestrane {

// ---- TsgDXFVertex

void TsgDXFVertex::RegisterHandle(TsgDXFConverter& conv) {
  // A handle of 0 means that the file gave none, so there is nothing to reserve. The call below
  // gets a local copy, so handle_ keeps its value whatever happens to the argument.
  if (handle_ == 0) return;
  THandle h = handle_;
  conv.ReserveHandle(h);
}

void TsgDXFVertex::MarkAs3dVertex() {
  flags_ |= k3dPolylineVertex;
  startWidth_ = endWidth_ = bulge_ = 0;
}

std::int32_t TsgDXFVertex::FaceIndex(int i) const {
  if (!faces_ || i < 1 || i > 4) return -1;
  return (*faces_)[static_cast<size_t>(i - 1)];
}

void TsgDXFVertex::SetFaceIndex(int i, std::int32_t value) {
  if (i < 1 || i > 4) return;
  // The array is allocated on the first index set, so vertices without face data carry only a null
  // pointer. All four entries start at -1, the value FaceIndex() gives for an unset one.
  if (!faces_) faces_ = std::make_unique<std::array<std::int32_t, 4>>(std::array<std::int32_t, 4>{-1, -1, -1, -1});
  (*faces_)[static_cast<size_t>(i - 1)] = value;
  facesSet_ = static_cast<std::uint8_t>(facesSet_ | (1u << (i - 1)));
}

void TsgDXFVertex::GetBox(TFRect& box) const {
  box = TFRect{};
  box.Add(Point);
}

void TsgDXFVertex::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFEntity::AssignEntity(source);
  if (auto* v = dynamic_cast<const TsgDXFVertex*>(&source)) {
    Point = v->Point;
    flags_ = v->flags_;
    startWidth_ = v->startWidth_;
    endWidth_ = v->endWidth_;
    bulge_ = v->bulge_;
    // The index array is owned by one vertex, so it is cloned. A source without one clears the
    // array here, in step with facesSet_ below.
    faces_ = v->faces_ ? std::make_unique<std::array<std::int32_t, 4>>(*v->faces_) : nullptr;
    facesSet_ = v->facesSet_;
  }
}

// ---- TsgDXFPolyline

bool TsgDXFPolyline::AcceptsChild(const TsgDXFEntity& child) const {
  // Compares the exact type, so classes derived from TsgDXFVertex do not pass. The static_casts in
  // Vertex() and Notify() count on children being vertices.
  return typeid(child) == typeid(TsgDXFVertex);
}

void TsgDXFPolyline::Notify(TsgDXFEntity* child, TsgNotifyAction action) {
  // Looks at the polyline's flags at the moment a vertex is added. Set k3dPolyline before adding
  // vertices, since setting it later does not mark those already there.
  if (action == TsgNotifyAction::naAdded && child && Is3DPolyline())
    static_cast<TsgDXFVertex*>(child)->MarkAs3dVertex();
}

bool TsgDXFPolyline::IsPolyfaceMesh() const {
  // The flags must equal kPolyfaceMesh exactly, so one more bit makes the answer false. MeshM 8
  // with MeshN 1 passes by its sizes; without usable sizes, more than one child is enough.
  return Flags() == kPolyfaceMesh && ((MeshM > 1 && MeshN > 0) || Count() > 1);
}

TFPoint TsgDXFPolyline::GetExtrusion() const {
  if (Is3DPolyline() || (Flags() & k3dMesh) != 0) return cnstExtrusion;
  return TsgCADBasePolyline::GetExtrusion();
}

void TsgDXFPolyline::GetBox(TFRect& box) const {
  box = TFRect{};
  const bool planar = !Is3DPolyline() && (Flags() & (k3dMesh | kPolyfaceMesh)) == 0;
  const bool convert = planar && HasExtrusion();
  const TsgOcsAxes axes = OcsAxes(GetExtrusion());
  auto add = [&](TFPoint p) {
    if (planar) p.Z = Point.Z;  // a planar polyline's vertices lie at its elevation
    box.Add(convert ? OcsToWcs(p, axes) : p);
  };
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const TsgDXFVertex& v = *Vertex(i);
    // Polyface face records carry no position.
    if (Flags() & kPolyfaceMesh && !(v.Flags() & TsgDXFVertex::kMeshVertex)) continue;
    add(v.Point);
    // The bulge belongs to the segment that leaves this vertex. The last vertex has such a segment
    // only when the polyline is closed, and then the modulo below leads back to vertex 0.
    if (!planar || v.Bulge() == 0 || (i + 1 == n && !Closed())) continue;
    // A bulged segment is an arc that can reach beyond its ends: take its middle
    // and the points a quarter of the way along each side.
    const TFPoint& a = v.Point;
    const TFPoint& b = Vertex((i + 1) % n)->Point;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double chord = std::hypot(dx, dy);
    // Coincident ends have no arc, and the centre below is found by dividing by the chord.
    if (chord <= 0) continue;
    const double theta = 4 * std::atan(v.Bulge());  // signed included angle
    const double r = chord / (2 * std::sin(theta / 2));
    const double d = r * std::cos(theta / 2);  // centre's distance from the chord's middle
    const TFPoint mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2, 0};
    // The centre lies at distance d to the left of the direction from a to b. From (0,0) to (2,0)
    // with bulge 1, theta is pi, r is 1 and d is 0, so the centre is (1,0). A negative bulge makes
    // r negative, which moves the centre to the other side; hence fabs(r) below.
    const TFPoint centre{mid.X - d * dy / chord, mid.Y + d * dx / chord, 0};
    const double start = std::atan2(a.Y - centre.Y, a.X - centre.X);
    // Seven inner points split the arc into eighths. In the example above start is pi, so k = 4
    // gives the lowest point (1,-1). The Z of 0 is replaced by the elevation in add().
    for (int k = 1; k < 8; ++k) {
      const double t = start + theta * k / 8;
      add({centre.X + std::fabs(r) * std::cos(t), centre.Y + std::fabs(r) * std::sin(t), 0});
    }
  }
  // A polyline that added no vertex still gets a box, made of its own Point.
  if (box.IsEmpty()) box.Add(convert ? OcsToWcs(Point, axes) : Point);
}

void TsgDXFPolyline::AssignEntity(const TsgDXFEntity& source) {
  TsgCADBasePolyline::AssignEntity(source);
  if (auto* p = dynamic_cast<const TsgDXFPolyline*>(&source)) {
    StartWidth = p->StartWidth;
    EndWidth = p->EndWidth;
    GlobalWidth = p->GlobalWidth;
    MeshM = p->MeshM;
    MeshN = p->MeshN;
  }
}

}  // namespace kestrane
