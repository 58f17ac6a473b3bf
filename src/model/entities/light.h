// Lights (LIGHT): a distant, point or spot light of a rendered scene. Point
// (10) is the light's position.
#pragma once

#include <cstdint>
#include <string>

#include "model/core/entity.h"

namespace kestrane {

class TsgCADLight : public TsgDXFCustomVertex {
 public:
  static constexpr std::int32_t kDistant = 1, kPoint = 2, kSpot = 3;

  TsgEntityKind EntityKind() const override { return ekLight; }

  std::int32_t ClassVersion = 1;     // 90
  std::string Name;                  // 1
  std::int32_t LightType = kPoint;   // 70
  bool On = true;                    // 290
  TsgColorCAD LightColor = ColorFromIndex(7);  // 63, 421
  bool PlotGlyph = false;            // 291
  double Intensity = 1;              // 40
  TFPoint Target;                    // 11
  std::int32_t Attenuation = 0;      // 72: 0 none, 1 inverse linear, 2 inverse square
  bool UseAttenuationLimits = false; // 292
  double AttenuationStart = 1;       // 41
  double AttenuationEnd = 10;        // 42
  double HotspotAngle = 0;           // radians; DXF 50 in degrees
  double FalloffAngle = 0;           // radians; DXF 51 in degrees
  bool CastShadows = true;           // 293
  std::int32_t ShadowType = 0;       // 73: 0 ray traced, 1 shadow map
  std::int32_t ShadowMapSize = 256;  // 91
  std::int32_t ShadowSoftness = 1;   // 280

  void AssignEntity(const TsgDXFEntity& source) override;
};

}  // namespace kestrane
