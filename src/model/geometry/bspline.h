// Evaluation of (rational) B-spline curves from degree, knots, control points and weights.
#pragma once

#include <vector>

#include "model/core/types.h"

namespace kestrane {

// Points along the B-spline from its first to its last valid knot, `segments`
// steps per control point beyond the degree, by de Boor's algorithm. Weights are
// used when there is one per control point. Empty when the knots do not fit the
// control points and degree.
std::vector<TFPoint> EvaluateBSpline(int degree, const std::vector<TFPoint>& ctrl,
                                     const std::vector<double>& knots,
                                     const std::vector<double>& weights, int segments);

}  // namespace kestrane
