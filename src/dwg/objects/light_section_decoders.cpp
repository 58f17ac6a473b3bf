// DWG decoders of lights (LIGHT) and section planes (SECTIONOBJECT).
#include "dwg/objects/newer_kind_decoders.h"

namespace kestrane {

// Drawings whose lighting units are photometric add data after these fields;
// the entity's handles follow wherever the data ends, so it is not read.
void TdwgLight::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgCADLight& l = M();
  l.ClassVersion = R.ReadBL(p);
  l.Name = S.ReadText();
  l.LightType = R.ReadBL(p);
  l.On = R.ReadB(p) != 0;
  l.LightColor = S.ReadCMC();
  l.PlotGlyph = R.ReadB(p) != 0;
  l.Intensity = R.ReadBD(p);
  l.Point = R.Read3BD(p);
  l.Target = R.Read3BD(p);
  l.Attenuation = R.ReadBL(p);
  l.UseAttenuationLimits = R.ReadB(p) != 0;
  l.AttenuationStart = R.ReadBD(p);
  l.AttenuationEnd = R.ReadBD(p);
  l.HotspotAngle = R.ReadBD(p);
  l.FalloffAngle = R.ReadBD(p);
  l.CastShadows = R.ReadB(p) != 0;
  l.ShadowType = R.ReadBL(p);
  l.ShadowMapSize = R.ReadBS(p);
  l.ShadowSoftness = R.ReadRC(p);
}

void TdwgSectionObject::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgCADSectionObject& s = M();
  s.State = R.ReadBL(p);
  s.SectionFlags = R.ReadBL(p);
  s.Name = S.ReadText();
  s.VerticalDirection = R.Read3BD(p);
  s.TopHeight = R.ReadBD(p);
  s.BottomHeight = R.ReadBD(p);
  s.IndicatorTransparency = R.ReadBS(p);
  s.IndicatorColor = S.ReadCMC();
  const std::uint32_t n = CheckedCount(R.ReadBL(p), 6, "section vertices");
  s.Vertices.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) s.Vertices.push_back(R.Read3BD(p));
  const std::uint32_t m = CheckedCount(R.ReadBL(p), 6, "section back-line vertices");
  s.BackLineVertices.reserve(m);
  for (std::uint32_t i = 0; i < m; ++i) s.BackLineVertices.push_back(R.Read3BD(p));
}

void TdwgSectionObject::ReadEntityHandles() { M().SettingsHandle = S.ReadHandle(frame_.Handle); }

}  // namespace kestrane
