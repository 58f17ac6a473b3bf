// B-spline evaluation by de Boor's algorithm.
#include "model/geometry/bspline.h"

#include <algorithm>

namespace kestrane {

std::vector<TFPoint> EvaluateBSpline(int degree, const std::vector<TFPoint>& ctrl,
                                     const std::vector<double>& knots,
                                     const std::vector<double>& weights, int segments) {
  const size_t n = ctrl.size();
  const size_t p = static_cast<size_t>(degree);
  // A curve of degree p with n control points needs n + p + 1 knots: 4 points of degree 3 take 8.
  if (degree < 1 || n <= p || knots.size() != n + p + 1) return {};
  // The negated comparison also turns away NaN knots, which a plain "less than" test would let
  // through.
  for (size_t i = 1; i < knots.size(); ++i)
    if (!(knots[i] >= knots[i - 1])) return {};
  const double u0 = knots[p], u1 = knots[n];
  if (!(u1 > u0)) return {};
  const bool rational = weights.size() == n;
  // Homogeneous control points: (w x, w y, w z, w).
  struct H {
    double x, y, z, w;
  };
  std::vector<H> d(p + 1);
  // There are n - p steps of `segments` each, plus the end point: 6 control points, degree 3 and 8
  // segments give 3 * 8 + 1 = 25 points.
  const size_t count = (n - p) * static_cast<size_t>(std::max(segments, 1)) + 1;
  std::vector<TFPoint> out;
  out.reserve(count);
  // The span only moves forward because u never decreases. It stops at n - 1, so the end parameter
  // is evaluated in the last span and the control point index stays in range.
  size_t span = p;
  for (size_t j = 0; j < count; ++j) {
    // The last point uses u1 itself, so rounding cannot make the curve stop short.
    const double u = j + 1 == count ? u1 : u0 + (u1 - u0) * j / (count - 1);
    while (span + 1 < n && knots[span + 1] <= u) ++span;
    for (size_t r = 0; r <= p; ++r) {
      const TFPoint& c = ctrl[span - p + r];
      const double w = rational ? weights[span - p + r] : 1.0;
      d[r] = {c.X * w, c.Y * w, c.Z * w, w};
    }
    // Each round blends neighbours in place. i runs downwards because d[i] needs d[i - 1] from the
    // previous round.
    for (size_t r = 1; r <= p; ++r)
      for (size_t i = p; i >= r; --i) {
        const size_t k = span - p + i;
        const double den = knots[k + p + 1 - r] - knots[k];
        // Repeated knots can make the interval zero wide; a = 0 then avoids the division.
        const double a = den > 0 ? (u - knots[k]) / den : 0;
        d[i] = {(1 - a) * d[i - 1].x + a * d[i].x, (1 - a) * d[i - 1].y + a * d[i].y,
                (1 - a) * d[i - 1].z + a * d[i].z, (1 - a) * d[i - 1].w + a * d[i].w};
      }
    const H& h = d[p];
    const double w = h.w != 0 ? h.w : 1.0;
    out.push_back({h.x / w, h.y / w, h.z / w});
  }
  return out;
}

}  // namespace kestrane
