// Filled areas: poly-polygons, gradient polygons, curve polygons (solid fills),
// pattern hatches, multi-polygons and picture fills.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/entities/boundary_path.h"
#include "model/geometry/curve_segments.h"
#include "model/core/entity.h"

namespace kestrane {

// Area entities: outlines of 2D points, a pattern name and a solid-fill flag.
class TsgCADPolyPolygon : public TsgDXFObjectEntityLineType {
 public:
  TsgEntityKind EntityKind() const override { return ekPolyPolygon; }

  std::vector<TF2DPointList> Boundaries;
  bool SolidFill = false;

  virtual std::string HatchName() const { return hatchName_; }
  virtual void SetHatchName(std::string_view name) { hatchName_ = std::string(name); }


  void GetBox(TFRect& box) const override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;

  // The outlines of the area in its own plane, each implicitly closed.
  virtual std::vector<TF2DPointList> Outlines(const TsgCurveSegments& segments) const;

  // Files without fills get the area drawn by plain entities: SOLIDs that cover
  // it, or the lines and dots of its pattern, or, when neither can be drawn, its
  // outlines as closed polylines.
  bool CanBuildChildGroup() const override { return true; }
  bool BuildChildGroup(TsgDXFConverter& conv) override;

 private:
  std::string hatchName_;
};

// Adds a two-colour gradient.
class TsgCADGradientPolygon : public TsgCADPolyPolygon {
 public:
  TsgCADGradientPolygon();
  TsgEntityKind EntityKind() const override { return ekGradientPolygon; }

  // "GRADIENT" while the gradient flag is set.
  std::string HatchName() const override;

  std::array<TsgColorCAD, 2> GradientColors;
  double GradientAngle = 0;            // degrees
  std::uint8_t GradientUnshifted = 1;  // 1 when the gradient is centred (no shift)
  double GradientShift = 0;            // DXF 461, the shift as given
  std::uint8_t GradientFlag = 0;       // 1: the fill is a gradient
  // The file gave the gradient groups (a hatch may keep a gradient it does not
  // show: DXF 450 is 0 then).
  bool GradientGiven = false;
  std::string GradientName;            // LINEAR, CYLINDER, SPHERICAL, ...
  double GradientTint = 0;             // one-colour gradients
  bool GradientOneColor = false;

  // Gradient colours as the files list them. A true colour that follows an
  // index colour describes that same colour (DXF 63 then 421; DWG stores both
  // for each colour); a true colour alone starts a colour of its own.
  void BeginGradientColors();
  void AddGradientColorIndex(int index);
  void AddGradientTrueColor(std::uint32_t rrggbb);
  int GradientColorCount() const { return gradientColorsGiven_; }

  void AssignEntity(const TsgDXFEntity& source) override;

 private:
  int gradientColorsGiven_ = 0;
  bool lastWasIndex_ = false;
};

// A curve polygon: boundary paths of 2D curves on an elevation plane. On its
// own it is a solid fill.
class TsgCADCurvePolygon : public TsgCADGradientPolygon {
 public:
  TsgCADCurvePolygon();
  TsgEntityKind EntityKind() const override { return ekCurvePolygon; }

  TsgCADBoundaryData& BoundaryData() { return *boundaryData_; }
  const TsgCADBoundaryData& BoundaryData() const { return *boundaryData_; }
  Tsg2DBoundaryList& AddBoundaryList(std::int32_t flags) {
    return boundaryData_->AddBoundaryList(flags);
  }

  double Elevation = 0;
  TF2DPoint Offset;  // fill offset of multi-polygons

  // The HATCH entity's own values, for solid fills as for patterns.
  std::vector<TFPoint> SeedPoints;
  std::int32_t HatchStyle = 0;     // 0 normal, 1 outer, 2 ignore (DXF 75)
  std::int32_t PatternType = 1;    // 0 user, 1 predefined, 2 custom (DXF 76)
  bool PatternDouble = false;      // DXF 77
  bool Associative = false;        // DXF 71
  std::optional<double> PixelSize; // DXF 47, as read
  // A solid fill keeps the pattern angle and scale it was given (DXF 52, 41).
  double SolidPatternAngle = 0;
  double SolidPatternScale = 1;

  TFPoint GetExtrusion() const override { return extrusion_; }
  void SetExtrusion(const TFPoint& e) override { extrusion_ = e; }

  void GetBox(TFRect& box) const override;
  void AssignEntity(const TsgDXFEntity& source) override;
  // The plain outlines followed by the boundary paths, flattened.
  std::vector<TF2DPointList> Outlines(const TsgCurveSegments& segments) const override;

 private:
  std::unique_ptr<TsgCADBoundaryData> boundaryData_;
  TFPoint extrusion_ = cnstExtrusion;
};

// One line family of a hatch pattern; dashes are positive, gaps negative, dots 0.
struct TsgHatchPatternLine {
  double LineAngle = 0;  // degrees
  TF2DPoint BasePoint;
  TF2DPoint Offset;
  std::vector<double> Lines;
};

struct TsgCADHatchPatternData {
  std::string Name;
  double PatternAngle = 0;  // degrees
  double PatternScale = 1;
  std::vector<TsgHatchPatternLine> Pattren;
};

// A pattern hatch.
class TsgCADHatch : public TsgCADCurvePolygon {
 public:
  TsgCADHatch();
  TsgEntityKind EntityKind() const override { return ekHatch; }

  // The pattern name; an empty one answers the gradient rule.
  std::string HatchName() const override;
  void SetHatchName(std::string_view name) override;

  TsgCADHatchPatternData& PatternData() { return *patternData_; }
  const TsgCADHatchPatternData& PatternData() const { return *patternData_; }

  void AssignEntity(const TsgDXFEntity& source) override;

 private:
  std::unique_ptr<TsgCADHatchPatternData> patternData_;
};

// A multi-polygon (MPOLYGON): a solid-filled hatch with a fill colour of its own.
class TsgCADMPolygon : public TsgCADHatch {
 public:
  TsgCADMPolygon();
  TsgEntityKind EntityKind() const override { return ekMPolygon; }
  TsgColorCAD FillColor;
  void AssignEntity(const TsgDXFEntity& source) override;
};

// A curve polygon filled with a picture or a style of its own. Files have no
// form for it: writers ask for its replacement group, which needs the fill drawn
// into a picture; without a renderer there is none.
class TsgCADFill : public TsgCADCurvePolygon {
 public:
  bool CanBuildChildGroup() const override { return true; }
  bool BuildChildGroup(TsgDXFConverter& conv) override;
};

}  // namespace kestrane
