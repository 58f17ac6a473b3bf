// The DXF writer's lights (LIGHT).
#include <numbers>

#include "dxf/write/cad_to_dxf.h"
#include "model/entities/light.h"

namespace kestrane {

// Writes a light as one LIGHT entity in a single pass with a fixed group order and no version
// test; switches become 0 or 1.
void TsgCADtoDXF::WriteLight(const TsgCADLight& e) {
  constexpr double kRadToDeg = 180.0 / std::numbers::pi;
  WriteEntityHeader(e, "LIGHT", "Light");
  WriteInt(90, e.ClassVersion);
  WriteString(1, e.Name);
  WriteInt(70, e.LightType);
  WriteInt(290, e.On ? 1 : 0);
  const TsgColorCAD& c = e.LightColor;
  // A true colour needs both its nearest index and its RGB value; for other kinds, Value itself is
  // written as the index.
  if (c.Kind == TsgColorCAD::ckTrue) {
    WriteInt(63, NearestColorIndex(c));
    WriteInt(421, TrueColorToRGB(c));
  } else {
    WriteInt(63, c.Value);
  }
  WriteInt(291, e.PlotGlyph ? 1 : 0);
  WriteFloat(40, e.Intensity);
  WritePoint3(10, e.Point);
  WritePoint3(11, e.Target);
  WriteInt(72, e.Attenuation);
  WriteInt(292, e.UseAttenuationLimits ? 1 : 0);
  WriteFloat(41, e.AttenuationStart);
  WriteFloat(42, e.AttenuationEnd);
  // Both cone angles are held in radians and written in degrees: pi/4 becomes 45.
  WriteFloat(50, e.HotspotAngle * kRadToDeg);
  WriteFloat(51, e.FalloffAngle * kRadToDeg);
  WriteInt(293, e.CastShadows ? 1 : 0);
  WriteInt(73, e.ShadowType);
  WriteInt(91, e.ShadowMapSize);
  WriteInt(280, e.ShadowSoftness);
}

}  // namespace kestrane
