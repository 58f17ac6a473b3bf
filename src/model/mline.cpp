// Multilines: style link, extents and copies.
#include "model/mline.h"

#include "model/converter.h"
#include "model/mline_style.h"

namespace kestrane {

// Only the vertex points count, not the offsets of the style's lines. Without vertices the
// insertion point stands in, so the box is not left empty.
void TsgCADMLine::GetBox(TFRect& box) const {
  box = TFRect{};
  for (const TsgMVertex& v : Vertices) box.Add(v.Point);
  if (box.IsEmpty()) box.Add(Point);
}

void TsgCADMLine::AfterLoad(TsgDXFConverter& conv) {
  if (!Style)
    if (TsgDXFGroup* styles = conv.Sections(msMLineStyles)) {
      // The handle is tried first and the name only if no style has that handle; handle 0 means
      // none was given. A style that is already linked is kept.
      for (int i = 0; i < styles->Count() && !Style; ++i)
        if (auto* s = dynamic_cast<TsgMLineStyle*>(styles->Items(i));
            s && StyleHandle != 0 && s->Handle() == StyleHandle)
          Style = s;
      if (!Style) Style = dynamic_cast<TsgMLineStyle*>(styles->FindEntityByName(StyleName));
    }
  TsgDXFInsert::AfterLoad(conv);
}

void TsgCADMLine::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFInsert::AssignEntity(source);
  if (auto* m = dynamic_cast<const TsgCADMLine*>(&source); m && m != this) {
    Scale = m->Scale;
    Justification = m->Justification;
    MLineFlags = m->MLineFlags;
    // The copy points to the same style object as the source, and AfterLoad will not search again
    // while this link is set.
    Style = m->Style;
    StyleName = m->StyleName;
    StyleHandle = m->StyleHandle;
    Vertices = m->Vertices;
  }
}

}  // namespace kestrane
