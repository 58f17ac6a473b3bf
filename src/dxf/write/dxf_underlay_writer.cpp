// The DXF writer's underlays (PDFUNDERLAY, DWFUNDERLAY, DGNUNDERLAY) and
// their definitions in OBJECTS.
#include <algorithm>
#include <numbers>
#include <string>

#include "dxf/write/cad_to_dxf.h"
#include "model/entities/underlay.h"

namespace kestrane {

namespace {

// Rotation is kept in radians while group 50 takes degrees: pi / 2 is written as 90.
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

}  // namespace

// Besides writing the entity, notes its definition in underlayDefs_, so that the definition
// reaches OBJECTS even if the drawing's own list lacks it. Underlays therefore have to be written
// before the dictionaries.
void TsgCADtoDXF::WriteUnderlay(const TsgCADUnderlay& e) {
  // An underlay shows nothing without the file its definition names.
  const TsgCADUnderlayDefinition* def = e.Definition();
  if (!def) return NotWritten(e, "no definition");
  // Many underlays may share one definition; it is noted once.
  if (std::find(underlayDefs_.begin(), underlayDefs_.end(), def) == underlayDefs_.end())
    underlayDefs_.push_back(def);
  WriteEntityHeader(e, e.DxfTypeName(), "UnderlayReference");
  WriteHandle(340, HandleOf(def));
  WritePoint3(10, e.Point);
  WriteFloat(41, e.Scale.X);
  WriteFloat(42, e.Scale.Y);
  WriteFloat(43, e.Scale.Z);
  if (e.Rotation != 0) WriteFloat(50, e.Rotation * kRadToDeg);
  WriteExtrusion(e.GetExtrusion());
  WriteInt(280, e.UnderlayFlags);
  WriteInt(281, e.Contrast);
  WriteInt(282, e.Fade);
  // One group 11 per corner without a count; an empty boundary writes none.
  for (const TF2DPoint& p : e.ClipBoundary) WritePoint2(11, {p.X, p.Y, 0});
}

bool TsgCADtoDXF::HasUnderlayDefinitions() {
  return !underlayDefs_.empty() || !DrawingUnderlayDefinitions(Converter()).empty();
}

// Writes name and handle pairs into a dictionary the caller has already begun, and fills the
// handles that WriteUnderlayDefinitions needs afterwards.
void TsgCADtoDXF::WriteUnderlayDictionaryEntries(std::vector<THandle>& dictionaries) {
  // The definitions of the drawing and those that written underlays use, by format.
  std::vector<const TsgCADUnderlayDefinition*> defs(underlayDefs_.begin(), underlayDefs_.end());
  for (const TsgCADUnderlayDefinition* d : DrawingUnderlayDefinitions(Converter()))
    if (std::find(defs.begin(), defs.end(), d) == defs.end()) defs.push_back(d);
  // The merged list is stored back, because WriteUnderlayDefinitions takes its definitions from
  // there.
  underlayDefs_ = defs;
  // One slot per format, indexed by the value of Format, which must be below 3. A slot left at 0
  // means no definition has that format.
  dictionaries.assign(3, 0);
  for (const TsgCADUnderlayDefinition* d : defs) {
    const auto format = static_cast<std::size_t>(d->Format);
    // Only the first definition of a format makes an entry: formats 0, 2, 0 fill slots 0 and 2 and
    // write two pairs.
    if (dictionaries[format] != 0) continue;
    dictionaries[format] = HandleOf(nullptr);
    WriteString(3, UnderlayDictionaryName(d->Format));
    WriteHandle(350, dictionaries[format]);
  }
}

void TsgCADtoDXF::WriteUnderlayDefinitions(const std::vector<THandle>& dictionaries, THandle root) {
  for (std::size_t format = 0; format < dictionaries.size(); ++format) {
    const THandle dictionary = dictionaries[format];
    if (dictionary == 0) continue;
    std::vector<const TsgCADUnderlayDefinition*> defs;
    for (const TsgCADUnderlayDefinition* d : underlayDefs_)
      if (static_cast<std::size_t>(d->Format) == format) defs.push_back(d);
    WriteString(0, "DICTIONARY");
    WriteHandle(5, dictionary);
    WriteHandle(330, root);
    WriteSubclass("Dictionary");
    WriteInt(281, 1);
    // Entry names must be unique and not empty.
    std::vector<std::string> taken;
    // The taken names start afresh for each format, so a PDF and a DWF definition may share a
    // name. Within one dictionary, "A", "A" becomes "A", "Underlay2".
    for (std::size_t i = 0; i < defs.size(); ++i) {
      std::string name(defs[i]->GetName());
      for (std::size_t n = i + 1; name.empty() || std::find(taken.begin(), taken.end(), UpperName(name)) != taken.end(); ++n)
        name = "Underlay" + std::to_string(n);
      taken.push_back(UpperName(name));
      WriteString(3, name);
      // The same handle that WriteUnderlay puts in group 340 and that the definition gets as group
      // 5 below.
      WriteHandle(350, HandleOf(defs[i]));
    }
    for (const TsgCADUnderlayDefinition* d : defs) {
      WriteString(0, d->DxfTypeName());
      WriteHandle(5, HandleOf(d));
      // The underlays that use the definition are its reactors.
      if (!d->Users().empty()) {
        WriteString(102, "{ACAD_REACTORS");
        for (const TsgCADUnderlay* u : d->Users()) WriteHandle(330, HandleOf(u));
        WriteString(102, "}");
      }
      // This 330 is the owner; those inside the braces above are reactors.
      WriteHandle(330, dictionary);
      WriteSubclass("UnderlayDefinition");
      WriteString(1, d->FileName);
      WriteString(2, d->ItemName);
    }
  }
}

}  // namespace kestrane
