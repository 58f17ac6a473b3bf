// Flattening of hatch boundary edges (lines, circular and elliptic arcs, splines,
// bulged polylines) into closed outlines.
#include "model/geometry/boundary_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/geometry/bspline.h"

namespace kestrane {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Collects outline points up to a limit, skipping unusable and repeated ones.
class OutlineBuilder {
 public:
  OutlineBuilder(TF2DPointList& out, std::size_t limit) : out_(out), limit_(limit) {}

  void Add(TF2DPoint p) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;
    if (!out_.empty() && out_.back() == p) return;
    if (out_.size() >= limit_) return;
    out_.push_back(p);
  }
  std::size_t Room() const { return limit_ > out_.size() ? limit_ - out_.size() : 0; }

 private:
  TF2DPointList& out_;
  std::size_t limit_;
};

// Steps for a sweep of `sweep` radians at `perCircle` steps per full turn; at
// least one, and never more than the room left.
int SweepSteps(double sweep, int perCircle, std::size_t room) {
  const double want = std::ceil(std::fabs(sweep) / (2 * std::numbers::pi) * std::max(perCircle, 4));
  const double cap = static_cast<double>(std::max<std::size_t>(room, 1));
  return static_cast<int>(std::clamp(want, 1.0, std::min(cap, 1e6)));
}

// The counter-clockwise sweep in degrees from `start` to `end`, in (0, 360]:
// equal angles make a full turn.
double SweepDegrees(double start, double end) {
  double sweep = std::fmod(end - start, 360.0);
  if (sweep <= 0) sweep += 360.0;
  return sweep;
}

// Circular and elliptic arcs. A clockwise edge stores its angles mirrored: the
// point at stored angle t lies at angle -t, so walking the stored angles
// counter-clockwise walks the edge clockwise.
void AddArc(const Tsg2DArc& arc, TF2DPoint major, TF2DPoint minor, int perCircle,
            OutlineBuilder& b) {
  if (!std::isfinite(arc.StartParam) || !std::isfinite(arc.EndParam)) return;
  const double sweep = SweepDegrees(arc.StartParam, arc.EndParam);
  const int steps = SweepSteps(sweep * kDegree, perCircle, b.Room());
  const double mirror = arc.CounterClockWise ? 1.0 : -1.0;
  for (int i = 0; i <= steps; ++i) {
    const double t = mirror * (arc.StartParam + sweep * i / steps) * kDegree;
    const double c = std::cos(t), s = std::sin(t);
    b.Add({arc.CenterPoint.X + major.X * c + minor.X * s,
           arc.CenterPoint.Y + major.Y * c + minor.Y * s});
  }
}

void AddSpline(const Tsg2DSpline& spline, int perSpan, OutlineBuilder& b) {
  std::vector<TFPoint> ctrl;
  ctrl.reserve(spline.ControlPoints.size());
  for (const TF2DPoint& p : spline.ControlPoints) ctrl.push_back({p.X, p.Y, 0});
  // Fewer steps per span for splines with very many control points, so the
  // outline stays within its limit.
  const std::size_t spans = std::max<std::size_t>(ctrl.size(), 1);
  const int steps = static_cast<int>(
      std::clamp<std::size_t>(b.Room() / spans, 1, static_cast<std::size_t>(std::max(perSpan, 1))));
  const std::vector<double> noWeights;
  const std::vector<TFPoint> pts = EvaluateBSpline(
      spline.Degree, ctrl, spline.Knots, spline.IsRational() ? spline.Weights : noWeights, steps);
  if (!pts.empty()) {
    for (const TFPoint& p : pts) b.Add({p.X, p.Y});
    return;
  }
  // Knots that do not fit: the fit points, else the control polygon.
  for (const TF2DPoint& p : spline.FitPoints.empty() ? spline.ControlPoints : spline.FitPoints)
    b.Add(p);
}

// A segment with a bulge (the tangent of a quarter of the included angle,
// positive counter-clockwise) is an arc through both ends.
void AddBulgeSegment(TF2DPoint a, TF2DPoint e, double bulge, int perCircle, OutlineBuilder& b) {
  b.Add(a);
  if (bulge == 0 || !std::isfinite(bulge)) return;
  const double dx = e.X - a.X, dy = e.Y - a.Y;
  const double chord = std::hypot(dx, dy);
  if (!(chord > 0) || !std::isfinite(chord)) return;
  const double angle = 4 * std::atan(bulge);  // included angle, signed
  const double radius = chord / (2 * std::sin(std::fabs(angle) / 2));
  // The centre lies on the chord's perpendicular, to the left for a positive bulge.
  const double h = radius * std::cos(angle / 2) * (bulge > 0 ? 1 : -1);
  const TF2DPoint mid{(a.X + e.X) / 2, (a.Y + e.Y) / 2};
  const TF2DPoint centre{mid.X - dy / chord * h, mid.Y + dx / chord * h};
  const double start = std::atan2(a.Y - centre.Y, a.X - centre.X);
  const int steps = SweepSteps(angle, perCircle, b.Room());
  for (int i = 1; i < steps; ++i) {
    const double t = start + angle * i / steps;
    b.Add({centre.X + radius * std::cos(t), centre.Y + radius * std::sin(t)});
  }
}

void AddPolyline(const Tsg2DPolyline& poly, int perCircle, OutlineBuilder& b) {
  const std::size_t n = poly.Points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double bulge = i < poly.Bulges.size() ? poly.Bulges[i] : 0.0;
    // The segment after the last vertex closes the outline back to the first one.
    AddBulgeSegment(poly.Points[i], poly.Points[(i + 1) % n], bulge, perCircle, b);
  }
}

}  // namespace

TF2DPointList FlattenBoundaryPath(const Tsg2DBoundaryList& path, const TsgCurveSegments& segments,
                                  std::size_t maxPoints) {
  TF2DPointList out;
  OutlineBuilder b(out, maxPoints);
  for (int i = 0; i < path.Count(); ++i) {
    const Tsg2DCurve* curve = path.Items(i);
    switch (curve->EdgeType()) {
      case btLine: {
        const auto& line = static_cast<const Tsg2DLine&>(*curve);
        b.Add(line.StartPoint);
        b.Add(line.EndPoint);
        break;
      }
      case btCircularArc: {
        const auto& arc = static_cast<const Tsg2DArc&>(*curve);
        AddArc(arc, {arc.Radius, 0}, {0, arc.Radius}, segments.Circle, b);
        break;
      }
      case btEllipticArc: {
        const auto& ell = static_cast<const Tsg2DEllipse&>(*curve);
        const TF2DPoint minor{-ell.MajorPoint.Y * ell.Ratio, ell.MajorPoint.X * ell.Ratio};
        AddArc(ell, ell.MajorPoint, minor, segments.Circle, b);
        break;
      }
      case btSpline:
        AddSpline(static_cast<const Tsg2DSpline&>(*curve), segments.Spline, b);
        break;
      case btPolyline:
        AddPolyline(static_cast<const Tsg2DPolyline&>(*curve), segments.Circle, b);
        break;
    }
  }
  // Closed implicitly: the first point is not repeated at the end (a full turn
  // comes back to it only within rounding).
  auto same = [](TF2DPoint a, TF2DPoint b) {
    const double tol = 1e-12 * std::max({1.0, std::fabs(a.X), std::fabs(a.Y)});
    return std::fabs(a.X - b.X) <= tol && std::fabs(a.Y - b.Y) <= tol;
  };
  while (out.size() > 1 && same(out.back(), out.front())) out.pop_back();
  return out;
}

}  // namespace kestrane
