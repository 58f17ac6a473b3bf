// Hatch boundary paths flattened to closed outlines of 2D points.
#pragma once

#include <vector>

#include "model/entities/boundary_path.h"
#include "model/geometry/curve_segments.h"

namespace kestrane {

// The outline of one boundary path: its edges in order as points, arcs and
// splines approximated with `segments` (points per full circle, per spline
// span). The outline is implicitly closed: the last point does not repeat the
// first. Points that are not finite are dropped, and so are repeated points;
// no more than `maxPoints` points are made.
TF2DPointList FlattenBoundaryPath(const Tsg2DBoundaryList& path, const TsgCurveSegments& segments,
                                  std::size_t maxPoints);

}  // namespace kestrane
