// Layouts of the simple geometric entities: POINT, LINE, CIRCLE, ARC, ELLIPSE,
// SOLID, TRACE, 3DFACE, RAY, XLINE, SPLINE and VIEWPORT.
#include <cmath>
#include <numbers>

#include "dwg/write/entities/entity_layouts.h"
#include "model/entities/circular_entities.h"
#include "model/entities/construction_lines.h"
#include "model/entities/point_entities.h"
#include "model/entities/spline_entities.h"
#include "model/entities/viewport.h"

namespace kestrane {

namespace {

// Writes the entity-specific fields of each simple geometric entity to a bit stream, in the fixed
// order a DWG reader expects. No field is tagged, so a shortened form can be recognised only by
// the flag bit or type code written before it, and both must come from the same test. Where a
// coordinate is written against a default, the default must already be in the stream.
// WriteViewport also appends handles through the layout target, in an order that matters just as
// much.
bool IsZero(double v) { return std::fabs(v) <= 1e-12; }

}  // namespace

// FileText is handed the target's shared Scratch buffer, so its result is written at once, before
// another conversion can reuse that buffer.
void TsgDWGLayoutTarget::WriteText(std::string_view text, bool terminator) {
  Bits.WriteTV(Objects.Writer().FileText(text, Scratch), terminator);
}

void WritePointData(TsgDWGBits& b, const TsgDXFPoint& e) {
  b.Write3BD(e.Point);
  // Narrowing to float loses digits: a thickness of 0.1 goes out as about 0.100000001.
  b.WriteBT(static_cast<float>(e.Thickness));
  b.WriteBE(e.Extrusion);
  b.WriteBD(0);  // angle of the x axis
}

void WriteLineData(TsgDWGBits& b, const TsgDXFLine& e) {
  const TFPoint& s = e.Point;
  const TFPoint& f = e.Point1;
  // Both ends must be flat to drop Z; a line from Z 0 to Z 3 writes both values.
  const bool flat = IsZero(s.Z) && IsZero(f.Z);
  b.WriteB(flat);
  b.WriteRD(s.X);
  // The end is coded against the start, axis by axis. From (2, 5) to (2, 9) the end X equals its
  // default and takes the short form, while the end Y does not.
  b.WriteDD(f.X, s.X);
  b.WriteRD(s.Y);
  b.WriteDD(f.Y, s.Y);
  if (!flat) {
    b.WriteRD(s.Z);
    b.WriteDD(f.Z, s.Z);
  }
  b.WriteBT(e.Thickness);
  b.WriteBE(e.GetExtrusion());
}

void WriteCircleData(TsgDWGBits& b, const TsgDXFCircle& e) {
  b.Write3BD(e.Point);
  b.WriteBD(e.Radius());
  b.WriteBT(e.Thickness);
  b.WriteBE(e.GetExtrusion());
}

void WriteArcData(TsgDWGBits& b, const TsgDXFArc& e) {
  // An arc is a circle record with two angles after it, so a change to the circle fields changes
  // arcs too.
  WriteCircleData(b, e);
  b.WriteBD(DwgRadians(e.StartAngle));
  b.WriteBD(DwgRadians(e.EndAngle));
}

// Centre and major axis are world coordinates in the model as in the file.
void WriteEllipseData(TsgDWGBits& b, const TsgDXFEllipse& e) {
  b.Write3BD(e.Point);
  b.Write3BD(e.RadPt);
  b.Write3BD(e.GetExtrusion());
  b.WriteBD(e.Ratio);
  // Equal angles mean a full ellipse: 30 and 30 go out as 0 and 2 pi, not as an empty arc.
  if (std::fabs(e.EndAngle - e.StartAngle) <= 1e-12) {
    b.WriteBD(0);  // a full ellipse
    b.WriteBD(2 * std::numbers::pi);
  } else {
    b.WriteBD(DwgRadians(e.StartAngle));
    b.WriteBD(DwgRadians(e.EndAngle));
  }
}

void WriteSolidData(TsgDWGBits& b, const TsgDXFSolid& e) {
  b.WriteBT(e.Thickness);
  // One elevation serves all corners, taken from the first; the corners themselves are written
  // without Z.
  b.WriteBD(e.Point.Z);  // elevation
  for (const TFPoint& p : e.Corners()) b.Write2RD(p);
  b.WriteBE(e.GetExtrusion());
}

void Write3dFaceData(TsgDWGBits& b, const TsgDXF3dFace& e) {
  const std::int32_t edges = e.Flags();
  const bool flatStart = IsZero(e.Point.Z);
  // Announces that the edge flags are left out, so it must agree with the condition on the last
  // write.
  b.WriteB(edges == 0);
  b.WriteB(flatStart);
  b.Write2RD(e.Point);
  if (!flatStart) b.WriteRD(e.Point.Z);
  // Each corner defaults to the one before it, so the order of these three calls cannot change.
  b.Write3DD(e.Point1, e.Point);
  b.Write3DD(e.Point2, e.Point1);
  b.Write3DD(e.Point3, e.Point2);
  if (edges != 0) b.WriteBS(edges);
}

void WriteRayData(TsgDWGBits& b, const TsgDXFRay& e) {
  b.Write3BD(e.Point);
  b.Write3BD(e.Direction());
}

bool SplineHasControlForm(const TsgDXFSpline& e) {
  // For example, degree 3 with 4 control points needs exactly 8 knots.
  return !e.ControlPoints.empty() &&
         e.KnotsPoints.size() == e.ControlPoints.size() + static_cast<std::size_t>(e.Degree) + 1;
}

void WriteSplineData(TsgDWGBits& b, const TsgDXFSpline& e) {
  const std::int32_t flags = e.Flags();
  // The control form wins when both forms are present. It is also the fallback without fit points,
  // even if the knot count does not match; an empty spline then writes two zero counts.
  if (SplineHasControlForm(e) || e.FitPoints.empty()) {
    // Control points, knots and weights.
    const bool weighted = !e.Weights.empty();
    b.WriteBS(1);
    b.WriteBS(e.Degree);
    b.WriteB(flags, TsgDXFSpline::kRational);
    b.WriteB(flags, TsgCADBasePolyline::kClosed);
    b.WriteB(flags, TsgDXFSpline::kPeriodic);
    b.WriteBD(1e-7);  // knot tolerance
    b.WriteBD(1e-7);  // control tolerance
    b.WriteBL(static_cast<std::int64_t>(e.KnotsPoints.size()));
    b.WriteBL(static_cast<std::int64_t>(e.ControlPoints.size()));
    b.WriteB(weighted);
    for (double k : e.KnotsPoints) b.WriteBD(k);
    for (std::size_t i = 0; i < e.ControlPoints.size(); ++i) {
      b.Write3BD(e.ControlPoints[i]);
      // Once the weighted bit is set every control point needs a weight, so a short list is padded
      // with 0 to keep later fields aligned.
      if (weighted) b.WriteBD(i < e.Weights.size() ? e.Weights[i] : 0.0);
    }
    return;
  }
  // Fit points only.
  b.WriteBS(2);
  b.WriteBS(e.Degree);
  b.WriteBD(1e-10);  // fit tolerance
  b.Write3BD(e.StartTangentVector);
  b.Write3BD(e.EndTangentVector);
  b.WriteBL(static_cast<std::int64_t>(e.FitPoints.size()));
  for (const TFPoint& p : e.FitPoints) b.Write3BD(p);
}

void WriteViewport(TsgDWGLayoutTarget& t, const TsgDXFViewport& e, THandle entityHeader) {
  TsgDWGBits& b = t.Bits;
  b.Write3BD(e.PSpaceCenter);
  b.WriteBD(e.PSpaceWidth);
  b.WriteBD(e.PSpaceHeight);
  b.Write3BD(e.ViewTarget);
  b.Write3BD(e.ViewDirection());
  b.WriteBD(DwgRadians(e.ViewTwistAngle));
  b.WriteBD(e.MSpaceHeight);
  b.WriteBD(e.LensLength);
  b.WriteBD(e.FrontClipPlane);
  b.WriteBD(e.BackClipPlane);
  b.WriteBD(0);  // snap angle
  b.Write2RD(e.MSpaceCenter);
  b.Write2RD({0, 0, 0});      // snap base
  b.Write2RD({0.5, 0.5, 0});  // snap spacing
  b.Write2RD({0, 0, 0});      // grid spacing
  b.WriteBS(100);             // circle zoom
  // This count tells the reader how many layer handles to take from the references appended at the
  // end.
  b.WriteBL(static_cast<std::int64_t>(e.FrozenLayers.size()));
  b.WriteBL(e.Flags());
  b.WriteTV({});   // style sheet
  b.WriteRC(0);    // render mode
  b.WriteB(false); // UCS at origin
  b.WriteB(true);  // UCS per viewport
  b.Write3BD({0, 0, 0});  // UCS origin
  b.Write3BD({1, 0, 0});
  b.Write3BD({0, 1, 0});
  b.WriteBD(0);  // UCS elevation
  b.WriteBS(0);  // orthographic type
  // The handles are identified by position alone. Empty ones are still written as 0, since
  // skipping one would shift those after it.
  for (THandle layer : e.FrozenLayers) t.Reference(5, layer);
  t.Reference(5, e.ClippingBoundaryHandle);
  t.Reference(5, entityHeader);
  t.Reference(5, 0);  // named UCS
  t.Reference(5, 0);  // base UCS
}

}  // namespace kestrane
