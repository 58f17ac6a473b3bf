// Leaders (LEADER): a path of vertices with an arrowhead, a hook line and style overrides.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/entities/dimension_properties.h"
#include "model/entities/dimension_style_holder.h"
#include "model/entities/spline_entities.h"

namespace kestrane {

class TsgCADExtendedData;
class TsgDXFInsert;

// A leader. Its vertices are the spline's ControlPoints; the first one is the
// arrow's tip.
class TsgDXFLeader : public TsgDXFSpline, public TsgDimStyleHolder {
 public:
  TsgDXFLeader();
  ~TsgDXFLeader() override;

  TsgEntityKind EntityKind() const override { return ekLeader; }

  std::uint8_t Arrowhead = 1;       // DXF 71
  std::uint8_t LeaderPathType = 0;  // DXF 72: 1 spline path, 0 straight segments
  // DXF 73: 0 multiline text, 1 tolerance, 2 block reference, 3 none.
  std::uint8_t AnnotationType = 3;
  std::uint8_t HookLineDirection = 1;  // DXF 74: 1 along the horizontal direction, 0 against it
  std::uint8_t HookLine = 1;           // DXF 75: 1 with a hook line
  double TextHeight = 1;               // DXF 40: of the annotation
  double TextWidth = 1;                // DXF 41: of the annotation
  // DXF 77: the colour used where the leader's DIMCLRD is BYBLOCK; kept when given.
  std::optional<std::int32_t> BlockColor;
  THandle AnnotationHandle = 0;        // DXF 340: the text, tolerance or insert annotated
  TFPoint HorizontalDirection{1, 0, 0};  // DXF 211
  TFPoint BlockOffset;                   // DXF 212: of the last vertex from the block's insertion point
  TFPoint AnnotationOffset;              // DXF 213: of the last vertex from the annotation

  // The insert that shows the arrowhead; made at completion. Not a child.
  TsgDXFInsert* ArrowInsert() const { return arrow_.get(); }

  // Adds the hook line towards the annotation after the readers have set the
  // vertices and overrides. `hookDirection` 1 runs along `horizontalDirection`,
  // anything else against it; `textPosition` is the vertical text position (DIMTAD).
  void AddHookLine(bool underlineOnly, int hookDirection, double textWidth, double gap,
                   int textPosition, const TFPoint& horizontalDirection);

  // ACAD DSTYLE data: DIMSCALE, DIMASZ and the arrow block; true when written.
  bool WriteExtData(TsgCADExtendedData& data) const;

  std::vector<TFPoint> ComputedPoints(const TsgCurveSegments& segments) const override;
  // Files without leaders get the path as a polyline and the arrowhead as an
  // insert of its arrow block or, for the default closed filled arrow, a solid.
  bool CanBuildChildGroup() const override { return true; }
  bool BuildChildGroup(TsgDXFConverter& conv) override;
  using TsgDXFSpline::ComputedPoints;

  void ResolveLinks(TsgDXFConverter& conv) override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void ClearReferences() override;
  void AssignEntity(const TsgDXFEntity& source) override;

 private:
  // DIMASZ x DIMSCALE through the overrides; a 0 of either falls back to the style.
  double ArrowSize() const;
  void PrepareArrow(TsgDXFConverter& conv);

  std::unique_ptr<TsgDXFInsert> arrow_;
};

}  // namespace kestrane
