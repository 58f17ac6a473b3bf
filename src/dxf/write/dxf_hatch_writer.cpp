// The DXF writer's hatches and MPOLYGONs: boundary paths with their edges,
// pattern lines, seed points and gradient.
#include <algorithm>
#include <cmath>

#include "dxf/write/cad_to_dxf.h"
#include "model/core/converter.h"
#include "model/core/extended_data.h"
#include "model/entities/boundary_path.h"
#include "model/entities/hatch.h"

namespace kestrane {

namespace {

// Writes a filled polygon as one HATCH entity: plane, name, boundary paths, pattern lines, seed
// points and gradient, in that order. Casts of the entity decide what can be written: a curve
// polygon supplies typed edges and source handles, while a plain polygon has only point outlines,
// which become rings of line edges. Group codes such as 10, 40, 72 and 97 recur with different
// meanings, so readers tell them apart by position and the groups cannot be reordered.
TFPoint P2(const TF2DPoint& p) { return {p.X, p.Y, 0}; }

}  // namespace

void TsgCADtoDXF::WriteHatch(const TsgCADPolyPolygon& e) {
  // Below R14 the polygon's children are written in place of a HATCH; LeftOut is called only when
  // WriteChildren returns false.
  if (Version() < acR14) {
    if (!WriteChildren(const_cast<TsgCADPolyPolygon&>(e))) LeftOut(e);
    return;
  }
  const auto* curve = dynamic_cast<const TsgCADCurvePolygon*>(&e);
  const auto* gradient = dynamic_cast<const TsgCADGradientPolygon*>(&e);
  const auto* hatch = dynamic_cast<const TsgCADHatch*>(&e);
  const bool isGradient = gradient && gradient->GradientFlag != 0;
  // A hatch whose pattern has no lines counts as solid, so group 70 becomes 1 and the pattern
  // groups are skipped. A true value also guarantees that hatch is not null further down.
  const bool patterned = hatch && !hatch->SolidFill && !hatch->PatternData().Pattren.empty();
  WriteEntityHeader(e, "HATCH", "Hatch");
  if (curve) {
    // Only the height goes into this point; the boundary points are 2D and lie in the plane set by
    // this elevation and the extrusion.
    WritePoint3(10, {0, 0, curve->Elevation});
    WritePoint3(210, curve->GetExtrusion());
  } else {
    WritePoint3(10, {0, 0, 0});
    WritePoint3(210, cnstExtrusion);
  }
  // The name as read: a gradient read with the name "SOLID" keeps it.
  std::string name = e.TsgCADPolyPolygon::HatchName();
  if (name.empty() || !(gradient && gradient->GradientGiven)) name = e.HatchName();
  WriteString(2, name.empty() ? std::string("SOLID") : name);
  WriteInt(70, patterned ? 0 : 1);
  WriteInt(71, curve && curve->Associative ? 1 : 0);
  // Set once a path carries the kDerived flag; it is read after all the paths, where the pixel
  // size is chosen.
  bool derived = false;
  if (curve) {
    const TsgCADBoundaryData& paths = curve->BoundaryData();
    WriteInt(91, paths.Count());
    for (int i = 0; i < paths.Count(); ++i) {
      const Tsg2DBoundaryList& path = paths.Items(i);
      derived = derived || (path.Flags & Tsg2DBoundaryList::kDerived) != 0;
      WriteInt(92, path.Flags);
      // The polyline form has room for a single curve, so poly stays null unless the path is
      // flagged as a polyline and its one item really is one.
      const auto* poly = path.IsPolylinePath() && path.Count() == 1
                             ? dynamic_cast<const Tsg2DPolyline*>(path.Items(0))
                             : nullptr;
      if (path.IsPolylinePath() && poly) {
        const bool bulges = poly->HasBulges();
        // This flag tells the reader whether a bulge follows each vertex, so the loop below must
        // write 42 for all vertices or for none.
        WriteInt(72, bulges ? 1 : 0);
        WriteInt(73, poly->Closed ? 1 : 0);
        WriteInt(93, static_cast<std::int64_t>(poly->Points.size()));
        for (std::size_t k = 0; k < poly->Points.size(); ++k) {
          WritePoint2(10, P2(poly->Points[k]));
          // A bulge list shorter than the point list is padded with 0, a straight segment: with 4
          // points and 2 bulges, vertices 2 and 3 get 0.
          if (bulges) WriteFloat(42, k < poly->Bulges.size() ? poly->Bulges[k] : 0.0);
        }
        WriteSourceHandles(path);
        continue;
      }
      if (path.IsPolylinePath()) WriteInt(92, path.Flags & ~Tsg2DBoundaryList::kPolyline);
      WriteInt(93, path.Count());
      for (int k = 0; k < path.Count(); ++k) {
        const Tsg2DCurve* c = path.Items(k);
        // The static_casts below are unchecked: a curve class must return the EdgeType that
        // matches its own type.
        switch (c->EdgeType()) {
          case btLine: {
            const auto* l = static_cast<const Tsg2DLine*>(c);
            WriteInt(72, 1);
            WritePoint2(10, P2(l->StartPoint));
            WritePoint2(11, P2(l->EndPoint));
            break;
          }
          case btCircularArc: {
            const auto* a = static_cast<const Tsg2DArc*>(c);
            WriteInt(72, 2);
            WritePoint2(10, P2(a->CenterPoint));
            WriteFloat(40, a->Radius);
            // The arc parameters go out as stored, with no unit conversion here.
            WriteFloat(50, a->StartParam);
            WriteFloat(51, a->EndParam);
            WriteInt(73, a->CounterClockWise ? 1 : 0);
            break;
          }
          case btEllipticArc: {
            const auto* a = static_cast<const Tsg2DEllipse*>(c);
            WriteInt(72, 3);
            WritePoint2(10, P2(a->CenterPoint));
            WritePoint2(11, P2(a->MajorPoint));
            WriteFloat(40, a->Ratio);
            WriteFloat(50, a->StartParam);
            WriteFloat(51, a->EndParam);
            WriteInt(73, a->CounterClockWise ? 1 : 0);
            break;
          }
          case btSpline: {
            const auto* s = static_cast<const Tsg2DSpline*>(c);
            // Weights count only when there is one for each control point, which also keeps
            // Weights[j] in range. The empty test is needed because two empty lists have equal
            // sizes.
            const bool rational = s->Weights.size() == s->ControlPoints.size() &&
                                  !s->Weights.empty();
            WriteInt(72, 4);
            WriteInt(94, s->Degree);
            WriteInt(73, rational ? 1 : 0);
            WriteInt(74, s->Periodic ? 1 : 0);
            WriteInt(95, static_cast<std::int64_t>(s->Knots.size()));
            WriteInt(96, static_cast<std::int64_t>(s->ControlPoints.size()));
            for (double k : s->Knots) WriteFloat(40, k);
            for (std::size_t j = 0; j < s->ControlPoints.size(); ++j) {
              WritePoint2(10, P2(s->ControlPoints[j]));
              if (rational) WriteFloat(42, s->Weights[j]);
            }
            // Fit data is written from 2010 on. This 97 counts fit points; the 97 that ends the
            // path counts source handles. The tangents follow only when there are fit points.
            if (Version() >= acR2010) {
              WriteInt(97, static_cast<std::int64_t>(s->FitPoints.size()));
              for (const TF2DPoint& p : s->FitPoints) WritePoint2(11, P2(p));
              if (!s->FitPoints.empty()) {
                WritePoint2(12, P2(s->StartTangent));
                WritePoint2(13, P2(s->EndTangent));
              }
            }
            break;
          }
          case btPolyline: {
            // A polyline inside an edge path: its segments as line edges.
            const auto* p = static_cast<const Tsg2DPolyline*>(c);
            for (std::size_t j = 0; j + 1 < p->Points.size(); ++j) {
              WriteInt(72, 1);
              WritePoint2(10, P2(p->Points[j]));
              WritePoint2(11, P2(p->Points[j + 1]));
            }
            break;
          }
          default:
            break;
        }
      }
      WriteSourceHandles(path);
    }
  } else {
    WriteInt(91, static_cast<std::int64_t>(e.Boundaries.size()));
    for (const TF2DPointList& outline : e.Boundaries) {
      WriteInt(92, 1);
      WriteInt(93, static_cast<std::int64_t>(outline.size()));
      for (std::size_t k = 0; k < outline.size(); ++k) {
        WriteInt(72, 1);
        WritePoint2(10, P2(outline[k]));
        // The modulo closes the ring: 4 points give the edges 0-1, 1-2, 2-3 and 3-0.
        WritePoint2(11, P2(outline[(k + 1) % outline.size()]));
      }
      WriteInt(97, 0);
    }
  }
  WriteInt(75, curve ? curve->HatchStyle : 0);
  // The pattern type as read; a model without one names user patterns "USER".
  std::int32_t patternType = curve ? curve->PatternType : 1;
  // Only type 1 is changed, and the name is compared without regard to case; other types pass
  // through as read.
  if (patternType == 1 && UpperName(name) == "USER") patternType = 0;
  if (!patterned) {
    WriteInt(76, patternType);
  } else {
    const TsgCADHatchPatternData& p = hatch->PatternData();
    WriteInt(76, patternType);
    WriteFloat(52, p.PatternAngle);
    WriteFloat(41, p.PatternScale);
    WriteInt(77, hatch->PatternDouble ? 1 : 0);
    WriteInt(78, static_cast<std::int64_t>(p.Pattren.size()));
    for (const TsgHatchPatternLine& l : p.Pattren) {
      WriteFloat(53, l.LineAngle);
      WriteFloat(43, l.BasePoint.X);
      WriteFloat(44, l.BasePoint.Y);
      WriteFloat(45, l.Offset.X);
      WriteFloat(46, l.Offset.Y);
      // A line without dashes writes a count of 0 and no 49 groups, which means a continuous line.
      WriteInt(79, static_cast<std::int64_t>(l.Lines.size()));
      for (double d : l.Lines) WriteFloat(49, d);
    }
  }
  // A stored pixel size wins; otherwise a small default is written, but only if some path was
  // derived.
  if (curve && curve->PixelSize) WriteFloat(47, *curve->PixelSize);
  else if (derived) WriteFloat(47, 1e-6);
  const std::size_t seeds = curve ? curve->SeedPoints.size() : 0;
  WriteInt(98, static_cast<std::int64_t>(seeds));
  for (std::size_t k = 0; k < seeds; ++k) WritePoint2(10, curve->SeedPoints[k]);
  // The gradient groups as read, also those of a hatch that keeps a gradient
  // it does not show (450 0); a gradient from elsewhere gets two colours.
  const bool given = gradient && gradient->GradientGiven;
  if (Version() >= acR2004 && (isGradient || given)) {
    WriteInt(450, gradient->GradientFlag);
    WriteInt(451, 0);
    // The model holds this angle in degrees and the file takes radians: 90 becomes about 1.5708.
    WriteFloat(460, gradient->GradientAngle * std::numbers::pi / 180.0);
    // Without gradient data as read, the shift is reduced to its two ends: 0 when unshifted, 1
    // otherwise.
    WriteFloat(461, given ? gradient->GradientShift : gradient->GradientUnshifted ? 0.0 : 1.0);
    WriteInt(452, given ? (gradient->GradientOneColor ? 1 : 0) : 1);
    WriteFloat(462, given ? gradient->GradientTint : 1.0);
    const int colors = given ? gradient->GradientColorCount() : 2;
    WriteInt(453, colors);
    for (int k = 0; k < colors; ++k) {
      // GradientColors must hold at least as many entries as the count just written, so two for a
      // gradient that was not read.
      const TsgColorCAD& c = gradient->GradientColors[static_cast<std::size_t>(k)];
      WriteFloat(463, k);
      // Each colour goes out twice: as the nearest palette index and as the exact RGB value.
      WriteInt(63, NearestColorIndex(c));
      WriteInt(421, TrueColorToRGB(c));
    }
    WriteString(470, gradient->GradientName);
  }
}

// The end of a boundary path: the handles of the objects it was made from,
// as read (DXF 97 and 330).
void TsgCADtoDXF::WriteSourceHandles(const Tsg2DBoundaryList& path) {
  // The count is written even when it is 0, so a path that names no source objects still ends with
  // a 97.
  WriteInt(97, static_cast<std::int64_t>(path.SourceHandles.size()));
  for (THandle h : path.SourceHandles) WriteHandle(330, h);
}

}  // namespace kestrane
