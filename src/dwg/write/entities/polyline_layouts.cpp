// Layouts of the polylines: the heavy POLYLINE kinds with their VERTEX objects, and LWPOLYLINE.
#include <cmath>

#include "dwg/write/entities/entity_layouts.h"
#include "model/entities/polyline_entities.h"

namespace kestrane {

namespace {

bool IsZero(double v) { return std::fabs(v) <= 1e-12; }

}  // namespace

void WritePolylineData(TsgDWGBits& b, const TsgDXFPolyline& e, std::int32_t type) {
  const int closed = e.Closed() ? 1 : 0;
  switch (type) {
    case 15:  // 2D
      b.WriteBS(closed);
      b.WriteBS(0);  // curve type
      if (IsZero(e.GlobalWidth)) {
        b.WriteBD(e.StartWidth);
        b.WriteBD(e.EndWidth);
      } else {
        b.WriteBD(e.GlobalWidth);
        b.WriteBD(e.GlobalWidth);
      }
      b.WriteBT(e.Thickness);
      b.WriteBD(e.Point.Z);  // elevation
      b.WriteBE(e.GetExtrusion());
      break;
    case 16:  // 3D
      b.WriteRC(0);
      b.WriteRC(static_cast<std::uint8_t>(closed));
      break;
    case 29:  // poly-face mesh: vertex and face counts
      b.WriteBS(e.MeshM);
      b.WriteBS(e.MeshN);
      break;
    case 30:  // polygon mesh
      b.WriteBS(e.Flags() | closed);
      b.WriteBS(0);  // curve type
      b.WriteBS(e.MeshM);
      b.WriteBS(e.MeshN);
      b.WriteBS(0);  // smooth densities
      b.WriteBS(0);
      break;
    default:
      break;
  }
}

void WriteVertexData(TsgDWGBits& b, const TsgDXFVertex& v, std::int32_t type, const TsgDXFPolyline& owner) {
  (void)owner;
  if (type == 14) {
    // A face record: the four vertex indices, from 1, negative for a hidden edge.
    for (int i = 1; i <= 4; ++i) b.WriteBS(v.FaceIndex(i));
    return;
  }
  b.WriteRC(static_cast<std::uint8_t>(v.Flags()));
  if (type != 10) {
    // Points of 3D polylines and meshes are world coordinates in the model as in the file.
    b.Write3BD(v.Point);
    return;
  }
  b.Write3BD({v.Point.X, v.Point.Y, 0});
  const double start = v.StartWidth(), end = v.EndWidth();
  if (start == 0 || std::fabs(start - end) > 1e-9) {
    b.WriteBD(start);
    b.WriteBD(end);
  } else {
    b.WriteBD(-start);  // equal widths as one negative value
  }
  b.WriteBD(v.Bulge());
  b.WriteBD(0);  // tangent direction
}

void WriteLWPolylineData(TsgDWGBits& b, const TsgDXFPolyline& e) {
  const int n = e.Count();
  bool bulges = false, widths = false;
  for (int i = 0; i < n; ++i) {
    const TsgDXFVertex* v = e.Vertex(i);
    if (!IsZero(v->Bulge())) bulges = true;
    if (!IsZero(v->StartWidth()) || !IsZero(v->EndWidth())) widths = true;
  }
  const double elevation = e.Point.Z;  // the model keeps it on the polyline
  const TFPoint extrusion = e.GetExtrusion();
  const bool tilted = std::fabs(extrusion.X) > 1e-9 || std::fabs(extrusion.Y) > 1e-9 ||
                      std::fabs(extrusion.Z - 1) > 1e-9;
  std::int32_t flags = 0;
  if (!IsZero(e.GlobalWidth)) flags |= 4;
  if (!IsZero(elevation)) flags |= 8;
  if (!IsZero(e.Thickness)) flags |= 2;
  if (e.Closed()) flags |= 0x200;
  if (tilted) flags |= 1;
  if (bulges) flags |= 0x10;
  if (widths) flags |= 0x20;
  if (e.Flags() & TsgDXFPolyline::kContinuousLinetype) flags |= 0x100;
  b.WriteBS(flags);
  if (flags & 4) b.WriteBD(e.GlobalWidth);
  if (flags & 8) b.WriteBD(elevation);
  if (flags & 2) b.WriteBD(e.Thickness);
  if (flags & 1) b.Write3BD(extrusion);
  b.WriteBL(n > 0 ? n : 2);
  if (bulges) b.WriteBL(n);
  if (widths) b.WriteBL(n);
  if (n == 0) {
    b.Write2RD({0, 0, 0});
    b.WriteDD(0, 0);
    b.WriteDD(0, 0);
    return;
  }
  const TsgDXFVertex* first = e.Vertex(0);
  b.Write2RD(first->Point);
  for (int i = 1; i < n; ++i) {
    const TFPoint& p = e.Vertex(i)->Point;
    const TFPoint& q = e.Vertex(i - 1)->Point;
    b.WriteDD(p.X, q.X);
    b.WriteDD(p.Y, q.Y);
  }
  if (bulges)
    for (int i = 0; i < n; ++i) b.WriteBD(e.Vertex(i)->Bulge());
  if (widths)
    for (int i = 0; i < n; ++i) {
      b.WriteBD(e.Vertex(i)->StartWidth());
      b.WriteBD(e.Vertex(i)->EndWidth());
    }
}

}  // namespace kestrane
