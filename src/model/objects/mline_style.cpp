// Multiline styles: linetypes of the elements and copies.
#include "model/objects/mline_style.h"

#include "model/core/converter.h"
#include "model/tables/table_records.h"

namespace kestrane {

// Elements that already have a linetype keep it, so running this again changes nothing for them.
void TsgMLineStyle::AfterLoad(TsgDXFConverter& conv) {
  for (TsgMLineStyleElement& e : Elements)
    if (!e.LineType)
      e.LineType = conv.ObtainLineType(e.LineTypeName.empty() ? "BYLAYER" : e.LineTypeName);
}

void TsgMLineStyle::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFDictionaryItem::AssignEntity(source);
  // The self check spares a needless copy. Elements are copied with their raw LineType pointers,
  // so both styles then refer to the same linetype objects.
  if (auto* s = dynamic_cast<const TsgMLineStyle*>(&source); s && s != this) {
    Color = s->Color;
    Description = s->Description;
    StartAngle = s->StartAngle;
    EndAngle = s->EndAngle;
    Elements = s->Elements;
    SetFlags(s->Flags());
  }
}

}  // namespace kestrane
