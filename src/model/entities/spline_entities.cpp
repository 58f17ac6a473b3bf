// Splines and helices: boxes and computed points (B-spline evaluation and a
// curve through the fit points).
#include "model/entities/spline_entities.h"

#include <algorithm>
#include <cmath>

#include "model/geometry/bspline.h"
#include "model/geometry/ocs.h"

namespace kestrane {

namespace {

// Consecutive fit points closer than this count as one.
constexpr double kFitTolerance = 1e-9;

}  // namespace

// Cubic through the fit points (Catmull-Rom form): each span runs from one fit
// point to the next with tangents taken from its neighbours; the end tangents
// are the spline's own when it has them.
std::vector<TFPoint> FitPointCurve(const std::vector<TFPoint>& fit, const TFPoint& startTangent,
                                   const TFPoint& endTangent, int segments) {
  std::vector<TFPoint> pts;
  pts.reserve(fit.size());
  for (const TFPoint& p : fit)
    if (pts.empty() || VectorLength(p - pts.back()) >= kFitTolerance) pts.push_back(p);
  if (pts.size() < 2) return {};
  const size_t k = pts.size();
  auto outside = [](const TFPoint& end, const TFPoint& next, const TFPoint& tangent) {
    const double chord = VectorLength(next - end);
    const TFPoint t = Normalized(tangent, TFPoint{});
    if (VectorLength(t) == 0) return end * 2 - next;  // mirror of the neighbour
    return next - t * (2 * chord);
  };
  const TFPoint before = outside(pts[0], pts[1], startTangent);
  const TFPoint after = outside(pts[k - 1], pts[k - 2], endTangent * -1);
  // `segments` points per span; the last span also ends on the last fit point,
  // so the curve passes through every fit point.
  const int seg = std::max(segments, 2);
  std::vector<TFPoint> out;
  out.reserve((k - 1) * static_cast<size_t>(seg));
  for (size_t i = 0; i + 1 < k; ++i) {
    const TFPoint& p0 = i == 0 ? before : pts[i - 1];
    const TFPoint& p1 = pts[i];
    const TFPoint& p2 = pts[i + 1];
    const TFPoint& p3 = i + 2 < k ? pts[i + 2] : after;
    const int denom = i + 2 == k ? seg - 1 : seg;
    for (int j = 0; j < seg; ++j) {
      const double t = static_cast<double>(j) / denom;
      const double t2 = t * t, t3 = t2 * t;
      out.push_back((p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
                     (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
                    0.5);
    }
  }
  return out;
}

void TsgDXFSpline::GetBox(TFRect& box) const {
  // The curve stays inside the hull of its control points (positive weights)
  // and passes through its fit points.
  box = TFRect{};
  for (const TFPoint& p : ControlPoints) box.Add(p);
  for (const TFPoint& p : FitPoints) box.Add(p);
  if (box.IsEmpty()) box.Add(Point);
}

void TsgDXFSpline::AssignEntity(const TsgDXFEntity& source) {
  TsgCADBasePolyline::AssignEntity(source);
  if (auto* s = dynamic_cast<const TsgDXFSpline*>(&source)) {
    Degree = s->Degree;
    ControlPoints = s->ControlPoints;
    FitPoints = s->FitPoints;
    KnotsPoints = s->KnotsPoints;
    Weights = s->Weights;
    StartTangentVector = s->StartTangentVector;
    EndTangentVector = s->EndTangentVector;
    KnotTolerance = s->KnotTolerance;
    ControlTolerance = s->ControlTolerance;
    FitTolerance = s->FitTolerance;
  }
}

std::vector<TFPoint> TsgDXFSpline::ComputedPoints(const TsgCurveSegments& segments) const {
  // Spline points are world coordinates in both file formats; the extrusion is
  // only the plane's normal, so nothing is converted.
  if (FitPoints.size() > ControlPoints.size())
    return FitPointCurve(FitPoints, StartTangentVector, EndTangentVector, segments.Spline);
  if (KnotsPoints.empty()) return ControlPoints;
  std::vector<TFPoint> pts =
      EvaluateBSpline(Degree, ControlPoints, KnotsPoints, Weights, segments.Spline);
  return pts.empty() ? ControlPoints : pts;
}

void TsgCADHelix::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFSpline::AssignEntity(source);
  if (auto* h = dynamic_cast<const TsgCADHelix*>(&source)) {
    Start = h->Start;
    AxisVector = h->AxisVector;
    Radius = h->Radius;
    Turns = h->Turns;
    TurnHeight = h->TurnHeight;
    Clockwise = h->Clockwise;
    Constrain = h->Constrain;
    MajorVersion = h->MajorVersion;
    MaintenanceVersion = h->MaintenanceVersion;
  }
}

}  // namespace kestrane
