// Section planes (SECTIONOBJECT): a plane, boundary or volume that cuts the
// model, drawn by its indicator through its vertices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/core/entity.h"

namespace kestrane {

class TsgCADSectionObject : public TsgDXFObjectEntityLineType {
 public:
  // States (90).
  static constexpr std::int32_t kPlane = 1, kBoundary = 2, kVolume = 4;

  TsgEntityKind EntityKind() const override { return ekSectionObject; }

  std::int32_t State = kPlane;        // 90
  std::int32_t SectionFlags = 0;      // 91
  std::string Name;                   // 1
  TFPoint VerticalDirection{0, 0, 1};  // 10
  double TopHeight = 0;               // 40
  double BottomHeight = 0;            // 41
  std::int32_t IndicatorTransparency = 70;  // 70
  TsgColorCAD IndicatorColor = ColorFromIndex(1);  // 62, 420
  std::vector<TFPoint> Vertices;      // 92, then 11 each
  std::vector<TFPoint> BackLineVertices;  // 93, then 12 each
  // The section settings object (360), which is not kept.
  THandle SettingsHandle = 0;

  void GetBox(TFRect& box) const override;
  void AssignEntity(const TsgDXFEntity& source) override;
};

}  // namespace kestrane
