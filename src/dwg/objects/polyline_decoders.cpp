// DWG decoders of the polylines and their vertices (2D, 3D, polyface and polygon meshes), LWPOLYLINE and MLINE.
#include <cmath>

#include "dwg/objects/entity_decoders.h"
#include "model/objects/mline_style.h"

namespace kestrane {

namespace {

// Bits a BD, a 3BD, a BS and an RD take at least.
constexpr std::uint64_t kMinBD = 2, kMin3BD = 6, kMinBS = 2, kRD = 64;

}  // namespace

// ---- POLYLINE and its vertices

void TdwgPolyline::ReadOwnedCount() {
  if (R2004()) ownedCount_ = R.ReadBL(S.Main);
}

void TdwgPolyline::ReadEntityHandles() { ReadChildHandles(ownedCount_); }

void TdwgPolyline::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFPolyline& e = M();
  e.SetFlags(R.ReadBS(p));  // bit 0: closed
  R.SkipFields(p, {skBS});   // curve type
  e.StartWidth = R.ReadBD(p);
  e.EndWidth = R.ReadBD(p);
  e.Thickness = R.ReadBT(p, Version());
  e.Point = TFPoint{0, 0, R.ReadBD(p)};  // elevation
  e.SetExtrusion(R.ReadBE(p, Version()));
  ReadOwnedCount();
}

void TdwgPolyline3D::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFPolyline& e = M();
  R.SkipFields(p, {skRC});  // curve type
  std::int32_t flags = e.Flags() | TsgDXFPolyline::k3dPolyline;
  if (R.ReadRC(p) & 1) flags |= TsgCADBasePolyline::kClosed;
  e.SetFlags(flags);
  ReadOwnedCount();
}

void TdwgPFace::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFPolyline& e = M();
  e.SetFlags(TsgDXFPolyline::kPolyfaceMesh);
  e.MeshM = R.ReadBS(p);  // vertices
  e.MeshN = R.ReadBS(p);  // faces
  ReadOwnedCount();
}

// The smooth-surface densities replace the vertex counts when not 0.
void TdwgMesh::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFPolyline& e = M();
  e.SetFlags(R.ReadBS(p) | TsgDXFPolyline::k3dMesh);
  R.SkipFields(p, {skBS});  // curve type
  e.MeshM = R.ReadBS(p);
  e.MeshN = R.ReadBS(p);
  if (const std::int32_t m = R.ReadBS(p)) e.MeshM = m;
  if (const std::int32_t n = R.ReadBS(p)) e.MeshN = n;
  ReadOwnedCount();
}

void TdwgVertex::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFVertex& v = M();
  v.SetFlags(R.ReadRC(p));
  v.Point = R.Read3BD(p);
}

// A negative start width stands for equal start and end widths of its size.
void TdwgVertex2D::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFVertex& v = M();
  v.SetFlags(R.ReadRC(p));
  v.Point = R.Read3BD(p);
  const double w = R.ReadBD(p);
  if (w >= 0) {
    v.SetStartWidth(w);
    v.SetEndWidth(R.ReadBD(p));
  } else {
    v.SetStartWidth(-w);
    v.SetEndWidth(-w);
  }
  v.SetBulge(R.ReadBD(p));
  if (R2010()) R.SkipFields(p, {skBL});  // vertex id
  R.SkipFields(p, {skBD});               // tangent direction
}

void TdwgVertexFace::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFVertex& v = M();
  v.SetFlags(TsgDXFVertex::kPolyfaceVertex);
  for (int i = 1; i <= 4; ++i) v.SetFaceIndex(i, R.ReadBS(p));
}

// ---- LWPOLYLINE: the vertices are in the entity's own data.

void TdwgLWPline::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFLWPolyline& e = M();
  const std::int32_t f = R.ReadBS(p);
  std::int32_t flags = e.Flags();
  if (f & 0x200) flags |= TsgCADBasePolyline::kClosed;
  flags = (f & 0x100) ? (flags | TsgDXFPolyline::kContinuousLinetype) : (flags & ~TsgDXFPolyline::kContinuousLinetype);
  e.SetFlags(flags);
  if (f & 4) e.GlobalWidth = R.ReadBD(p);
  if (f & 8) e.SetElevation(R.ReadBD(p));
  if (f & 2) e.Thickness = R.ReadBD(p);
  if (f & 1) e.SetExtrusion(R.Read3BD(p));
  const std::int64_t pointCount = R.ReadBL(p);
  const std::int64_t bulgeCount = (f & 0x10) ? R.ReadBL(p) : 0;
  const std::int64_t widthCount = (f & 0x20) ? R.ReadBL(p) : 0;
  const std::int64_t idCount = (f & 0x400) ? R.ReadBL(p) : 0;

  // Points: 2RD before 2000; from 2000 the first 2RD, the others as changes
  // of the one before.
  const std::uint32_t n = CheckedCount(pointCount, R2000() ? 2 * 2 : 2 * kRD, "points");
  TFPoint prev;
  for (std::uint32_t i = 0; i < n; ++i) {
    auto v = std::make_unique<TsgDXFVertex>();
    if (i == 0 || !R2000()) {
      v->Point = R.Read2RD(p);
    } else {
      v->Point.X = R.ReadDD(p, prev.X);
      v->Point.Y = R.ReadDD(p, prev.Y);
    }
    prev = v->Point;
    e.AddEntity(std::move(v));
  }
  const int vertices = e.Count();
  const std::uint32_t bulges = CheckedCount(bulgeCount, kMinBD, "bulges");
  for (std::uint32_t i = 0; i < bulges; ++i) {
    const double b = R.ReadBD(p);
    if (static_cast<int>(i) < vertices) e.Vertex(static_cast<int>(i))->SetBulge(b);
  }
  // Vertex identifiers (2010 on) come between the bulges and the widths.
  const std::uint32_t ids = CheckedCount(idCount, 2, "vertex identifiers");
  for (std::uint32_t i = 0; i < ids; ++i) R.SkipFields(p, {skBL});
  const std::uint32_t widths = CheckedCount(widthCount, 2 * kMinBD, "widths");
  for (std::uint32_t i = 0; i < widths; ++i) {
    const double start = R.ReadBD(p), end = R.ReadBD(p);
    if (static_cast<int>(i) < vertices) {
      TsgDXFVertex* v = e.Vertex(static_cast<int>(i));
      v->SetStartWidth(start);
      v->SetEndWidth(end);
    }
  }
}

// ---- MLINE

void TdwgMLine::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgCADMLine& e = M();
  e.Scale = R.ReadBD(p);
  e.Justification = R.ReadRC(p);
  e.Point = R.Read3BD(p);  // base point
  e.SetExtrusion(R.Read3BD(p));
  e.MLineFlags = R.ReadBS(p);  // open / closed
  const std::uint32_t lines = R.ReadRC(p);
  const std::int32_t vertexCount = R.ReadBS(p);
  // A vertex takes three 3BD and two BS counts per line at least.
  const std::uint32_t n = CheckedCount(vertexCount, 3 * kMin3BD + lines * 2 * kMinBS, "multiline vertices");
  e.Vertices.resize(n);
  for (TsgMVertex& v : e.Vertices) {
    v.Point = R.Read3BD(p);
    v.Direction = R.Read3BD(p);
    v.MiterDirection = R.Read3BD(p);
    v.Elements.resize(lines);
    for (TsgMVertex::Element& el : v.Elements) {
      el.Params.resize(CheckedCount(R.ReadBS(p), kMinBD, "segment parameters"));
      for (double& d : el.Params) d = R.ReadBD(p);
      const std::uint32_t fills = CheckedCount(R.ReadBS(p), kMinBD, "area fill parameters");
      for (std::uint32_t i = 0; i < fills; ++i) R.SkipFields(p, {skBD});
    }
  }
}

void TdwgMLine::ReadEntityHandles() { style_ = S.ReadHandle(frame_.Handle); }

void TdwgMLine::ResolveEntity() {
  TsgCADMLine& e = M();
  e.StyleHandle = style_;
  if (TsgDXFEntity* s = Lookup(style_, TdwgRole::MLineStyle)) e.Style = static_cast<TsgMLineStyle*>(s);
}

}  // namespace kestrane
