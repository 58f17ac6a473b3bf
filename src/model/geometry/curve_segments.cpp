// Segment counts of curve approximation: process defaults and the database's counts.
#include "model/geometry/curve_segments.h"

#include <atomic>

#include "model/core/converter.h"

namespace kestrane {

namespace {
constexpr TsgCurveSegments kBuiltIn{};
std::atomic<int> gCircle{kBuiltIn.Circle};
std::atomic<int> gSpline{kBuiltIn.Spline};
}  // namespace

TsgCurveSegments DefaultCurveSegments() { return {gCircle.load(), gSpline.load()}; }

void SetDefaultCurveSegments(int circle, int spline) {
  // One setting for both: a value of 4 or less means "the built-in counts".
  gCircle = circle > 4 ? circle : kBuiltIn.Circle;
  gSpline = spline > 4 ? spline : kBuiltIn.Spline;
}

void TsgDXFConverter::SetCircleSegments(int n) {
  curveSegments_.Circle = n > 1 ? n : DefaultCurveSegments().Circle;
}

void TsgDXFConverter::SetSplineSegments(int n) {
  curveSegments_.Spline = n > 1 ? n : DefaultCurveSegments().Spline;
}

}  // namespace kestrane
