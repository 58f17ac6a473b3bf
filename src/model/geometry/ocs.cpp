// Object coordinate systems: the arbitrary axis algorithm and conversion to world coordinates.
#include "model/geometry/ocs.h"

#include <cmath>
#include <cstring>

namespace kestrane {

double VectorLength(const TFPoint& v) { return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z); }

TFPoint CrossProduct(const TFPoint& a, const TFPoint& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

TFPoint Normalized(const TFPoint& v, const TFPoint& fallback) {
  const double len = VectorLength(v);
  if (!(len >= 1e-12) || !std::isfinite(len)) return fallback;
  return v * (1.0 / len);
}

TsgOcsAxes OcsAxes(const TFPoint& extrusion) {
  TsgOcsAxes axes;
  // Nearly every entity lies in the world XY plane: the algorithm below gives
  // exactly the world axes for the exact (0, 0, 1), so they are answered at once.
  static constexpr TFPoint kWorldZ{0, 0, 1};
  if (std::memcmp(&extrusion, &kWorldZ, sizeof kWorldZ) == 0) return axes;
  axes.AxisZ = Normalized(extrusion, cnstExtrusion);
  const TFPoint& n = axes.AxisZ;
  // Near the world Z axis the X axis comes from world Y, elsewhere from world Z.
  constexpr double kLimit = 1.0 / 64.0;
  if (std::fabs(n.X) < kLimit && std::fabs(n.Y) < kLimit)
    axes.AxisX = Normalized(CrossProduct({0, 1, 0}, n), {1, 0, 0});
  else
    axes.AxisX = Normalized(CrossProduct({0, 0, 1}, n), {1, 0, 0});
  axes.AxisY = Normalized(CrossProduct(n, axes.AxisX), {0, 1, 0});
  return axes;
}

TFPoint OcsToWcs(const TFPoint& p, const TsgOcsAxes& a) {
  return a.AxisX * p.X + a.AxisY * p.Y + a.AxisZ * p.Z;
}

TFPoint OcsToWcs(const TFPoint& p, const TFPoint& extrusion) {
  return OcsToWcs(p, OcsAxes(extrusion));
}

}  // namespace kestrane
