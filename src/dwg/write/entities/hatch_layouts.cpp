// Layouts of the area entities: HATCH and MPOLYGON with their boundary paths and pattern.
#include "dwg/write/entities/entity_layouts.h"
#include "model/entities/boundary_path.h"
#include "model/entities/hatch.h"

namespace kestrane {

namespace {

// Writes a fill as one run of fields: the plane and pattern name, the boundary paths, the pattern
// lines and a closing tail. WriteHatchData takes the paths from the boundary data of a curve
// polygon, or else from the plain point lists of the base class. A hatch path goes out either as a
// polyline or as a list of edges, each tagged with one of these codes, while a multi-polygon
// writes points only. Each count stands ahead of its items and nothing marks an end, so counts,
// flags and loops have to agree exactly.
enum : std::uint8_t { kEdgeLine = 1, kEdgeArc = 2, kEdgeEllipse = 3, kEdgeSpline = 4 };

void WritePoint(TsgDWGBits& b, const TF2DPoint& p) { b.Write2RD({p.X, p.Y, 0}); }

// A closed path of points without bulges.
void WritePolygonPath(TsgDWGBits& b, const TF2DPointList& points) {
  b.WriteB(false);  // bulges
  b.WriteB(true);   // closed
  b.WriteBL(static_cast<std::int64_t>(points.size()));
  for (const TF2DPoint& p : points) WritePoint(b, p);
}

void WritePolylinePath(TsgDWGBits& b, const Tsg2DPolyline& pl) {
  // One flag governs the whole path: once set, each point is followed by a bulge, and points
  // beyond the bulge list get 0. Four points with the single bulge 0.5 give 0.5, 0, 0, 0.
  const bool bulges = pl.HasBulges();
  b.WriteB(bulges);
  b.WriteB(pl.Closed);
  b.WriteBL(static_cast<std::int64_t>(pl.Points.size()));
  for (std::size_t i = 0; i < pl.Points.size(); ++i) {
    WritePoint(b, pl.Points[i]);
    if (bulges) b.WriteBD(i < pl.Bulges.size() ? pl.Bulges[i] : 0.0);
  }
}

void WriteEdgePath(TsgDWGBits& b, const Tsg2DBoundaryList& path) {
  // Polyline pieces have no edge form; they are left out of an edge path.
  std::int64_t edges = 0;
  for (int i = 0; i < path.Count(); ++i)
    if (path.Items(i)->EdgeType() != btPolyline) ++edges;
  // The count has to leave out the same pieces as the switch below: a line, a polyline and an arc
  // give 2. A new edge type needs both a case there and a place in this count.
  b.WriteBL(edges);
  for (int i = 0; i < path.Count(); ++i) {
    const Tsg2DCurve* c = path.Items(i);
    switch (c->EdgeType()) {
      case btLine: {
        const auto& l = static_cast<const Tsg2DLine&>(*c);
        b.WriteRC(kEdgeLine);
        WritePoint(b, l.StartPoint);
        WritePoint(b, l.EndPoint);
        break;
      }
      case btCircularArc: {
        const auto& a = static_cast<const Tsg2DArc&>(*c);
        b.WriteRC(kEdgeArc);
        WritePoint(b, a.CenterPoint);
        b.WriteBD(a.Radius);
        b.WriteBD(DwgRadians(a.StartParam));
        b.WriteBD(DwgRadians(a.EndParam));
        b.WriteB(a.CounterClockWise);
        break;
      }
      case btEllipticArc: {
        const auto& a = static_cast<const Tsg2DEllipse&>(*c);
        b.WriteRC(kEdgeEllipse);
        WritePoint(b, a.CenterPoint);
        WritePoint(b, a.MajorPoint);
        b.WriteBD(a.Ratio);
        b.WriteBD(DwgRadians(a.StartParam));
        b.WriteBD(DwgRadians(a.EndParam));
        b.WriteB(a.CounterClockWise);
        break;
      }
      case btSpline: {
        // Rational and periodic splines keep their flags and weights.
        const auto& s = static_cast<const Tsg2DSpline&>(*c);
        const bool rational = s.IsRational();
        b.WriteRC(kEdgeSpline);
        b.WriteBL(s.Degree);
        b.WriteB(rational);
        b.WriteB(s.Periodic);
        // Both counts come before either array, so knots and control points cannot be written in
        // one pass each with its own count.
        b.WriteBL(static_cast<std::int64_t>(s.Knots.size()));
        b.WriteBL(static_cast<std::int64_t>(s.ControlPoints.size()));
        for (double k : s.Knots) b.WriteBD(k);
        for (std::size_t k = 0; k < s.ControlPoints.size(); ++k) {
          WritePoint(b, s.ControlPoints[k]);
          // The weight is present only if the rational flag above was set; a missing one counts as
          // 1, so three points with weights 1 and 0.7 end with 1.
          if (rational) b.WriteBD(k < s.Weights.size() ? s.Weights[k] : 1.0);
        }
        break;
      }
      case btPolyline:
        break;
    }
  }
}

}  // namespace

void WriteHatchData(TsgDWGLayoutTarget& t, const TsgCADPolyPolygon& e, bool mpolygon) {
  TsgDWGBits& b = t.Bits;
  // Both pointers are null for a fill that keeps only point lists; elevation, extrusion and
  // pattern then fall back to defaults.
  const auto* curves = dynamic_cast<const TsgCADCurvePolygon*>(&e);
  const auto* hatch = dynamic_cast<const TsgCADHatch*>(&e);
  if (mpolygon) b.WriteBL(1);  // class version
  b.WriteBD(curves ? curves->Elevation : 0.0);
  b.Write3BD(curves ? curves->GetExtrusion() : cnstExtrusion);
  t.WriteText(e.HatchName());
  const bool solid = e.SolidFill;
  b.WriteB(solid);
  if (!mpolygon) b.WriteB(false);  // associative
  bool derived = false;
  if (mpolygon) {
    // Every path of a multi-polygon is a closed polygon of points.
    const TF2DPointList empty;
    const std::int64_t n = curves ? curves->BoundaryData().Count() : static_cast<std::int64_t>(e.Boundaries.size());
    b.WriteBL(n);
    if (curves) {
      for (int i = 0; i < curves->BoundaryData().Count(); ++i) {
        const Tsg2DBoundaryList& path = curves->BoundaryData().Items(i);
        // Only a polyline in first place supplies points. Any other path still goes out, with 0
        // points, so that the number of paths matches n.
        const auto* pl = path.Count() > 0 && path.Items(0)->EdgeType() == btPolyline
                             ? static_cast<const Tsg2DPolyline*>(path.Items(0)) : nullptr;
        const TF2DPointList& points = pl ? pl->Points : empty;
        // The closed flag goes before the bulge flag here, the reverse of WritePolygonPath, so
        // that helper cannot stand in for these lines.
        b.WriteB(true);   // closed
        b.WriteB(false);  // bulges
        b.WriteBL(static_cast<std::int64_t>(points.size()));
        for (const TF2DPoint& p : points) WritePoint(b, p);
      }
    } else {
      for (const TF2DPointList& points : e.Boundaries) {
        b.WriteB(true);
        b.WriteB(false);
        b.WriteBL(static_cast<std::int64_t>(points.size()));
        for (const TF2DPoint& p : points) WritePoint(b, p);
      }
    }
  } else if (curves) {
    const TsgCADBoundaryData& data = curves->BoundaryData();
    b.WriteBL(data.Count());
    for (int i = 0; i < data.Count(); ++i) {
      const Tsg2DBoundaryList& path = data.Items(i);
      // The emptiness test has to come before Items(0) is looked at.
      const bool polyline = path.IsPolylinePath() && path.Count() > 0 && path.Items(0)->EdgeType() == btPolyline;
      // The flag tells a reader which of the two path forms follows, so it is cleared when edges
      // are written: kPolyline with kDerived over a first piece that is a line leaves kDerived.
      b.WriteBL(polyline ? path.Flags : (path.Flags & ~Tsg2DBoundaryList::kPolyline));
      if (path.Flags & Tsg2DBoundaryList::kDerived) derived = true;
      if (polyline) WritePolylinePath(b, static_cast<const Tsg2DPolyline&>(*path.Items(0)));
      else WriteEdgePath(b, path);
      b.WriteBL(0);  // source boundary objects
    }
  } else {
    b.WriteBL(static_cast<std::int64_t>(e.Boundaries.size()));
    for (const TF2DPointList& points : e.Boundaries) {
      b.WriteBL(Tsg2DBoundaryList::kPolyline);
      WritePolygonPath(b, points);
      b.WriteBL(0);
    }
  }
  if (!mpolygon) b.WriteBS(0);  // style
  b.WriteBS(1);                 // pattern type
  if (!solid) {
    // A fill that is not solid needs these fields even without pattern data: angle 0, scale 1 and
    // no lines.
    const TsgCADHatchPatternData* pd = hatch ? &hatch->PatternData() : nullptr;
    b.WriteBD(pd ? DwgRadians(pd->PatternAngle) : 0.0);
    b.WriteBD(pd ? pd->PatternScale : 1.0);
    b.WriteB(false);  // double
    b.WriteBS(pd ? static_cast<std::int32_t>(pd->Pattren.size()) : 0);
    if (pd) {
      for (const TsgHatchPatternLine& l : pd->Pattren) {
        b.WriteBD(DwgRadians(l.LineAngle));
        b.Write2BD({l.BasePoint.X, l.BasePoint.Y, 0});
        b.Write2BD({l.Offset.X, l.Offset.Y, 0});
        b.WriteBS(static_cast<std::int32_t>(l.Lines.size()));
        for (double d : l.Lines) b.WriteBD(d);
      }
    }
  }
  // Written once however many paths are derived, and left out if none is, since the field exists
  // only in the first case. Multi-polygons and plain point lists never set the flag.
  if (derived) b.WriteBD(1e-6);  // pixel size
  if (mpolygon) {
    const auto& m = static_cast<const TsgCADMPolygon&>(e);
    b.WriteCMC(m.FillColor);
    b.Write2RD({m.Offset.X, m.Offset.Y, 0});  // x direction
  }
  b.WriteBL(0);  // seed points
}

}  // namespace kestrane
