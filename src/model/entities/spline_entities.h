// Splines and helices.
#pragma once

#include <cstdint>
#include <vector>

#include "model/entities/curve_base.h"

namespace kestrane {

// A cubic curve through the fit points, `segments` points per span, passing
// through every fit point; a zero end tangent is taken from the neighbours.
std::vector<TFPoint> FitPointCurve(const std::vector<TFPoint>& fit, const TFPoint& startTangent,
                                   const TFPoint& endTangent, int segments);

// SPLINE: control points with knots and weights, or fit points, or both.
class TsgDXFSpline : public TsgCADBasePolyline {
 public:
  // DXF 70 bits.
  static constexpr std::int32_t kPeriodic = 2;
  static constexpr std::int32_t kRational = 4;
  static constexpr std::int32_t kPlanar = 8;
  static constexpr std::int32_t kLinear = 16;

  TsgEntityKind EntityKind() const override { return ekSpline; }
  void GetBox(TFRect& box) const override;
  void AssignEntity(const TsgDXFEntity& source) override;
  std::vector<TFPoint> ComputedPoints(const TsgCurveSegments& segments) const override;
  using TsgCADBasePolyline::ComputedPoints;

  std::uint8_t Degree = 3;              // DXF 71
  std::vector<TFPoint> ControlPoints;   // DXF 10
  std::vector<TFPoint> FitPoints;       // DXF 11
  std::vector<double> KnotsPoints;      // DXF 40
  std::vector<double> Weights;          // DXF 41
  TFPoint StartTangentVector;           // DXF 12
  TFPoint EndTangentVector;             // DXF 13
  double KnotTolerance = 1e-10;         // DXF 42
  double ControlTolerance = 1e-10;      // DXF 43
  double FitTolerance = 1e-10;          // DXF 44
};

// HELIX: a spline with the helix's own defining values.
class TsgCADHelix : public TsgDXFSpline {
 public:
  TsgEntityKind EntityKind() const override { return ekHelix; }
  void AssignEntity(const TsgDXFEntity& source) override;

  // `Point` is the axis base point (DXF 10 of the helix data).
  TFPoint Start;                 // DXF 11
  TFPoint AxisVector{0, 0, 1};   // DXF 12
  double Radius = 0;             // DXF 40
  double Turns = 0;              // DXF 41
  double TurnHeight = 0;         // DXF 42
  bool Clockwise = false;        // not DXF 290
  std::int32_t Constrain = 0;    // DXF 280: 0 turn height, 1 turns, 2 height
  // The helix object's version (DXF 90 and 91), as the file gives it.
  std::int32_t MajorVersion = 29;
  std::int32_t MaintenanceVersion = 63;
};

}  // namespace kestrane
