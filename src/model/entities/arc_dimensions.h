// Arc length dimensions (ARC_DIMENSION) and jogged radius dimensions
// (LARGE_RADIAL_DIMENSION): dimensions of the DIMENSION kind with points of their own.
#pragma once

#include "model/entities/dimension_entity.h"

namespace kestrane {

// The dimensions the format added after the seven classic types. They keep
// the common dimension data (style, overrides, block) and their own points;
// files without these kinds get an insert of the dimension's block.
class TsgDXFDimensionExtended : public TsgDXFDimension {
 public:
  // A block of their own is never generated: the classic generator knows only
  // rotated and aligned dimensions, and the type bits of these kinds say neither.
  void AfterLoad(TsgDXFConverter& conv) override;
  bool CanBuildChildGroup() const override { return true; }
  bool BuildChildGroup(TsgDXFConverter& conv) override;
};

// Arc length dimension. DefPoint (10) is a point on the dimension arc,
// LinDefPoint1 and LinDefPoint2 (13, 14) the starts of the extension lines,
// RadDefPoint (15) the arc's centre and ArcDefPoint (16) the first leader point.
class TsgDXFArcDimension : public TsgDXFDimensionExtended {
 public:
  std::string_view DxfTypeName() const override { return "ARC_DIMENSION"; }

  bool IsPartial = false;   // 70 of the arc subclass
  double ArcStart = 0;      // 40, radians
  double ArcEnd = 0;        // 41, radians
  bool HasLeader = false;   // 71 of the arc subclass
  TFPoint LeaderPoint2;     // 17

  void AssignEntity(const TsgDXFEntity& source) override;
};

// Jogged radius dimension. DefPoint (10) is the arc's centre, RadDefPoint (15)
// the chord point on the arc, LinDefPoint1 (13) the override centre and
// LinDefPoint2 (14) the jog point.
class TsgDXFRadialDimensionLarge : public TsgDXFDimensionExtended {
 public:
  std::string_view DxfTypeName() const override { return "LARGE_RADIAL_DIMENSION"; }

  double JogAngle = 0;  // 40, radians

  void AssignEntity(const TsgDXFEntity& source) override;
};

}  // namespace kestrane
