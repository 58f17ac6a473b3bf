// How finely curves are approximated when a writer needs them as points: the
// process-wide defaults and the per-database counts.
#pragma once

namespace kestrane {

// Points per full circle (circles, arcs, ellipses) and per fit-point span or knot
// interval of a spline.
struct TsgCurveSegments {
  int Circle = 48;
  int Spline = 24;
};

// The process-wide defaults new databases start from. A setting of 4 or less
// restores 48 and 24.
TsgCurveSegments DefaultCurveSegments();
void SetDefaultCurveSegments(int circle, int spline);

}  // namespace kestrane
