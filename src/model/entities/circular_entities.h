// Circles, arcs and ellipses.
#pragma once

#include <vector>

#include "model/entities/curve_base.h"

namespace kestrane {

// CIRCLE: centre `Point` (in the entity's own coordinate system), `Radius`.
class TsgDXFCircle : public TsgCADBasePolyline {
 public:
  // Radii at or below this are not set; readers keep the default 1 for them.
  static constexpr double kMinRadius = 1e-9;

  TsgEntityKind EntityKind() const override { return ekCircle; }
  double Radius() const { return radius_; }
  void SetRadius(double r) {
    if (r > kMinRadius) radius_ = r;
  }
  void GetBox(TFRect& box) const override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;
  std::vector<TFPoint> ComputedPoints(const TsgCurveSegments& segments) const override;
  using TsgCADBasePolyline::ComputedPoints;

 private:
  double radius_ = 1;  // DXF 40
};

// ARC: a circle from StartAngle to EndAngle, counter-clockwise, in degrees.
class TsgDXFArc : public TsgDXFCircle {
 public:
  TsgEntityKind EntityKind() const override { return ekArc; }
  void AfterLoad(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;
  std::vector<TFPoint> ComputedPoints(const TsgCurveSegments& segments) const override;
  using TsgCADBasePolyline::ComputedPoints;

  double StartAngle = 0;    // DXF 50
  double EndAngle = 360;    // DXF 51
};

// ELLIPSE: centre `Point` and major axis end `RadPt` (relative to the centre),
// both in world coordinates as both file formats store them; `Ratio` of minor to
// major axis; start and end parameters in degrees in StartAngle and EndAngle
// (DXF 41 and 42 hold radians). The minor axis is extrusion x major axis.
class TsgDXFEllipse : public TsgDXFArc {
 public:
  TsgEntityKind EntityKind() const override { return ekEllipse; }
  void GetBox(TFRect& box) const override;
  // Converts Point and RadPt to world coordinates once when they were given in
  // the object coordinate system (InOCS), then sets Radius to the major radius.
  void AfterLoad(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;
  std::vector<TFPoint> ComputedPoints(const TsgCurveSegments& segments) const override;
  using TsgCADBasePolyline::ComputedPoints;

  TFPoint RadPt{1, 0, 0};  // DXF 11
  double Ratio = 1;        // DXF 40
  // True when Point and RadPt are object coordinates still to be converted.
  // Readers of DXF and DWG leave it false: those formats store world coordinates.
  bool InOCS = false;
};

}  // namespace kestrane
