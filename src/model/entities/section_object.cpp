// Section planes: extents and copies.
#include "model/entities/section_object.h"

namespace kestrane {

// Bounds a section plane by its Vertices alone, without the back line or the heights, and copies
// section fields after the base class has copied its own.
void TsgCADSectionObject::GetBox(TFRect& box) const {
  box = TFRect{};
  for (const TFPoint& p : Vertices) box.Add(p);
}

void TsgCADSectionObject::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFObjectEntityLineType::AssignEntity(source);
  const auto* s = dynamic_cast<const TsgCADSectionObject*>(&source);
  // A source of another kind gives only its base part.
  if (!s || s == this) return;
  State = s->State;
  SectionFlags = s->SectionFlags;
  Name = s->Name;
  VerticalDirection = s->VerticalDirection;
  TopHeight = s->TopHeight;
  BottomHeight = s->BottomHeight;
  IndicatorTransparency = s->IndicatorTransparency;
  IndicatorColor = s->IndicatorColor;
  Vertices = s->Vertices;
  BackLineVertices = s->BackLineVertices;
  SettingsHandle = s->SettingsHandle;
}

}  // namespace kestrane
