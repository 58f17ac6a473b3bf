// Object coordinate systems: the arbitrary axis algorithm that turns an extrusion
// direction into the axes of an entity's own plane, and conversion to world coordinates.
#pragma once

#include "model/core/types.h"

namespace kestrane {

// The X, Y and Z axes (unit vectors) of the object coordinate system whose Z axis is
// `extrusion`. A zero extrusion counts as (0, 0, 1).
struct TsgOcsAxes {
  TFPoint AxisX{1, 0, 0}, AxisY{0, 1, 0}, AxisZ{0, 0, 1};
};
TsgOcsAxes OcsAxes(const TFPoint& extrusion);

// A point given in the object coordinate system of `extrusion`, in world coordinates.
TFPoint OcsToWcs(const TFPoint& p, const TsgOcsAxes& axes);
TFPoint OcsToWcs(const TFPoint& p, const TFPoint& extrusion);

// Vector helpers shared by the geometry code.
double VectorLength(const TFPoint& v);
TFPoint CrossProduct(const TFPoint& a, const TFPoint& b);
// `v` scaled to length 1, or `fallback` when it is shorter than 1e-12.
TFPoint Normalized(const TFPoint& v, const TFPoint& fallback);

}  // namespace kestrane
