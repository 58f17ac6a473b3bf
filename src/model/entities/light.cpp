// Lights: copies.
#include "model/entities/light.h"

namespace kestrane {

// Copies a light's own fields once the base class has copied the shared ones. The cast is tested
// after that call, so a source of another kind still passes on its base properties, and a
// self-copy ends there.
void TsgCADLight::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFCustomVertex::AssignEntity(source);
  const auto* l = dynamic_cast<const TsgCADLight*>(&source);
  if (!l || l == this) return;
  ClassVersion = l->ClassVersion;
  Name = l->Name;
  LightType = l->LightType;
  On = l->On;
  LightColor = l->LightColor;
  PlotGlyph = l->PlotGlyph;
  Intensity = l->Intensity;
  Target = l->Target;
  Attenuation = l->Attenuation;
  UseAttenuationLimits = l->UseAttenuationLimits;
  AttenuationStart = l->AttenuationStart;
  AttenuationEnd = l->AttenuationEnd;
  HotspotAngle = l->HotspotAngle;
  FalloffAngle = l->FalloffAngle;
  CastShadows = l->CastShadows;
  ShadowType = l->ShadowType;
  ShadowMapSize = l->ShadowMapSize;
  ShadowSoftness = l->ShadowSoftness;
}

}  // namespace kestrane
