// Circles, arcs and ellipses: completion, boxes and computed points.
#include "model/entities/circular_entities.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/geometry/ocs.h"

namespace kestrane {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// n + 1 points of an ellipse in its own plane, from a0 to a1 degrees; (c, s) is
// the direction of the first axis.
std::vector<TFPoint> PlaneArcPoints(const TFPoint& centre, double rx, double ry, double c, double s,
                                    double a0, double a1, int n) {
  std::vector<TFPoint> pts;
  if (n < 1) n = 1;
  pts.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = (a0 + i * (a1 - a0) / n) * kDegToRad;
    const double x = rx * std::cos(t), y = ry * std::sin(t);
    pts.push_back({centre.X + x * c - y * s, centre.Y + x * s + y * c, centre.Z});
  }
  return pts;
}

void ToWorld(std::vector<TFPoint>& pts, const TsgDXFPenLine& e) {
  if (!e.HasExtrusion()) return;
  const TsgOcsAxes axes = OcsAxes(e.GetExtrusion());
  for (TFPoint& p : pts) p = OcsToWcs(p, axes);
}

// Start and end angles of an arc made ascending: the start is brought near zero
// and, when still needed, the end is moved up a turn.
void ArcRange(double start, double end, double& a0, double& a1) {
  a0 = start;
  a1 = end;
  if (a1 < a0) {
    a0 -= 360.0 * std::nearbyint(a0 / 360.0);
    if (a1 < a0) a1 += 360.0;
  }
}

}  // namespace

// ---- TsgDXFCircle

void TsgDXFCircle::GetBox(TFRect& box) const {
  box = TFRect{};
  const TsgOcsAxes axes = OcsAxes(GetExtrusion());
  const TFPoint c = HasExtrusion() ? OcsToWcs(Point, axes) : Point;
  // Half extent along each world axis of a circle spanned by the OCS X and Y axes.
  const TFPoint& u = axes.AxisX;
  const TFPoint& v = axes.AxisY;
  const TFPoint h{radius_ * std::hypot(u.X, v.X), radius_ * std::hypot(u.Y, v.Y),
                  radius_ * std::hypot(u.Z, v.Z)};
  box.Add(c - h);
  box.Add(c + h);
}

void TsgDXFCircle::AfterLoad(TsgDXFConverter& conv) {
  TsgCADBasePolyline::AfterLoad(conv);
  SetClosed(true);
}

void TsgDXFCircle::AssignEntity(const TsgDXFEntity& source) {
  TsgCADBasePolyline::AssignEntity(source);
  if (auto* c = dynamic_cast<const TsgDXFCircle*>(&source)) radius_ = c->radius_;
}

std::vector<TFPoint> TsgDXFCircle::ComputedPoints(const TsgCurveSegments& segments) const {
  std::vector<TFPoint> pts = PlaneArcPoints(Point, radius_, radius_, 1, 0, 0, 360, segments.Circle);
  ToWorld(pts, *this);
  return pts;
}

// ---- TsgDXFArc

void TsgDXFArc::AfterLoad(TsgDXFConverter& conv) {
  // An arc is open: only the circle closes itself.
  TsgCADBasePolyline::AfterLoad(conv);
}

void TsgDXFArc::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFCircle::AssignEntity(source);
  if (auto* a = dynamic_cast<const TsgDXFArc*>(&source)) {
    StartAngle = a->StartAngle;
    EndAngle = a->EndAngle;
  }
}

std::vector<TFPoint> TsgDXFArc::ComputedPoints(const TsgCurveSegments& segments) const {
  double a0 = 0, a1 = 0;
  ArcRange(StartAngle, EndAngle, a0, a1);
  std::vector<TFPoint> pts =
      PlaneArcPoints(Point, Radius(), Radius(), 1, 0, a0, a1, segments.Circle);
  ToWorld(pts, *this);
  return pts;
}

// ---- TsgDXFEllipse

void TsgDXFEllipse::GetBox(TFRect& box) const {
  box = TFRect{};
  for (const TFPoint& p : TsgCADBasePolyline::ComputedPoints(DefaultCurveSegments())) box.Add(p);
  if (box.IsEmpty()) box.Add(Point);
}

void TsgDXFEllipse::AfterLoad(TsgDXFConverter& conv) {
  TsgCADBasePolyline::AfterLoad(conv);
  if (InOCS) {
    InOCS = false;
    if (HasExtrusion()) {
      const TsgOcsAxes axes = OcsAxes(GetExtrusion());
      Point = OcsToWcs(Point, axes);
      RadPt = OcsToWcs(RadPt, axes);
    }
  }
  SetRadius(VectorLength(RadPt));
}

void TsgDXFEllipse::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFArc::AssignEntity(source);
  if (auto* e = dynamic_cast<const TsgDXFEllipse*>(&source)) {
    RadPt = e->RadPt;
    Ratio = e->Ratio;
    InOCS = e->InOCS;
  }
}

std::vector<TFPoint> TsgDXFEllipse::ComputedPoints(const TsgCurveSegments& segments) const {
  double a0 = 0, a1 = 0;
  ArcRange(StartAngle, EndAngle, a0, a1);
  if (a0 < a1 && a1 >= 360) a1 = std::min(a1, a0 + 360);
  // Centre and major axis are world coordinates; the minor axis is the
  // extrusion turned a quarter from the major axis, scaled by the ratio.
  TFPoint centre = Point, major = RadPt;
  if (InOCS && HasExtrusion()) {
    const TsgOcsAxes axes = OcsAxes(GetExtrusion());
    centre = OcsToWcs(centre, axes);
    major = OcsToWcs(major, axes);
  }
  const TFPoint normal = Normalized(GetExtrusion(), cnstExtrusion);
  const TFPoint minor = CrossProduct(normal, major) * Ratio;
  const int n = std::max(segments.Circle, 1);
  std::vector<TFPoint> pts;
  pts.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = (a0 + i * (a1 - a0) / n) * kDegToRad;
    pts.push_back(centre + major * std::cos(t) + minor * std::sin(t));
  }
  return pts;
}

}  // namespace kestrane
