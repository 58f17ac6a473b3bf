// The named dictionaries of DWG 2000 files and the objects they hold:
// multiline styles, layouts with their plot settings, scales, dictionary
// variables, the drawing properties, wipe-out and raster variables, image definitions.
#include <cmath>
#include <numbers>
#include <typeinfo>

#include "dwg/write/objects/dwg_objects.h"
#include "dwg/write/objects/standard_scales.h"
#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/entities/raster_entities.h"
#include "model/objects/dictionary.h"
#include "model/objects/drawing_variables.h"
#include "model/objects/mline_style.h"
#include "model/objects/plot_settings.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// Writes the root dictionary, then hands each other named dictionary to the method for its name,
// which writes that dictionary or object and what it holds. Handles are settled before a
// dictionary is written, because its entries refer to objects that follow it. An object is opened
// by BeginObject, filled field by field in file order, and closed by EndObject with its handle
// references, whose order is part of the format too. The created elements and the layout list must
// be complete before any of this runs.
constexpr double kDegToRad = std::numbers::pi / 180.0;
// The linetype index of multiline-style elements by layer and by block.
constexpr std::int32_t kLineTypeByLayer = 0x7FFF;
constexpr std::int32_t kLineTypeByBlock = 0x7FFE;

// Gives the group's items that are a T or derived from it, in group order. A null group gives an
// empty list, so callers need not test for a missing section.
template <class T>
std::vector<const T*> Items(const TsgDXFGroup* group) {
  std::vector<const T*> items;
  for (int i = 0; group && i < group->Count(); ++i)
    if (auto* item = dynamic_cast<const T*>(group->Items(i))) items.push_back(item);
  return items;
}

// The objects section's object of exactly this class, when there is one.
template <class T>
const T* ObjectOf(const TsgDXFConverter& conv) {
  // Items lets derived classes through as well; comparing the typeid drops them.
  for (const T* item : Items<T>(conv.Sections(msObjects)))
    if (typeid(*item) == typeid(T)) return item;
  return nullptr;
}

// DXF and DWG swap bits 1 and 2, 32 and 64, 512 and 1024 of multiline-style flags.
std::int32_t DwgMLineStyleFlags(std::int32_t f) {
  // The swapped bits are cleared first and then set from f, not from the partly built result, so a
  // pair with both bits set keeps both. For f = 37 (1 + 4 + 32) the clearing leaves 4, then 2 and
  // 64 are added, which gives 70.
  std::int32_t flags = f & ~(1 | 2 | 32 | 64 | 512 | 1024);
  for (const auto& [a, b] : {std::pair{1, 2}, std::pair{32, 64}, std::pair{512, 1024}}) {
    if (f & a) flags |= b;
    if (f & b) flags |= a;
  }
  return flags;
}

// A reference written relative to the object's own handle: +1, -1, or plus
// or minus the difference.
TsgDWGHandleRef RelativeReference(THandle own, THandle to) {
  // A neighbouring handle is told by the code alone, with value 0. Otherwise the smaller handle is
  // taken from the larger, so the difference is not negative: from own 0x50, a reference to 0x55
  // is {0xA, 5} and one to 0x40 is {0xC, 0x10}.
  if (to == own + 1) return {6, 0};
  if (to + 1 == own) return {8, 0};
  if (to > own) return {0xA, to - own};
  return {0xC, own - to};
}

}  // namespace

// The names go into the data and the handles into the references, both in the order of `entries`,
// and only that order pairs them. The owner and the null hard owner take the first two references,
// so entry i is reference i + 2. An entry named by a single space is written with an empty name.
void TsgDWGObjects::WriteDictionary(THandle handle, THandle owner,
                                    const std::vector<std::pair<std::string, THandle>>& entries,
                                    std::int32_t cloning) {
  TsgDWGBits& b = BeginObject(dotDictionary, handle);
  b.WriteBL(static_cast<std::int64_t>(entries.size()));
  b.WriteBS(cloning);
  b.WriteRC(0);  // not the hard owner of its entries
  std::string scratch;
  for (const auto& entry : entries) b.WriteTV(w_->FileText(entry.first == " " ? "" : entry.first, scratch));
  TsgDWGHandleArray refs = {{hcSoftPointer, owner}, {hcHardOwner, 0}};
  for (const auto& entry : entries) refs.push_back({hcSoftOwner, entry.second});
  w_->EndObject(refs);
}

void TsgDWGObjects::WriteDictionaries() {
  const THandle root = CreatedHandle("DICTIONARY (NAMED OBJECTS)", dotDictionary);
  // Names and handles are copied out before anything is written: the writers for scales and
  // variables add created elements, and that can move the ones in the list.
  std::vector<std::pair<std::string, THandle>> named;
  // The root has the same type as the dictionaries it lists, so it is told apart by its handle and
  // kept out of its own entries.
  for (const int i : created_.FindByType(dotDictionary))
    if (created_[i].Handle != root) named.emplace_back(created_[i].Name, created_[i].Handle);
  WriteDictionary(root, 0, named);

  for (const auto& [name, handle] : named) {
    if (name == "ACAD_MLINESTYLE") {
      WriteMLineStyles(handle);
    } else if (name == "ACAD_LAYOUT") {
      WriteLayouts(handle);
    } else if (name == "ACAD_SCALELIST") {
      WriteScales(handle);
    } else if (name == "AcDbVariableDictionary") {
      WriteVariables(handle);
    } else if (name == "ACAD_IMAGE_DICT") {
      WriteImageDefinitions(handle);
    } else if (name == "ACAD_WIPEOUT_VARS") {
      WriteWipeoutVariables(handle, root);
    } else if (name == "DWGPROPS") {
      WriteDrawingProperties(handle, root);
    } else if (name == "ACAD_IMAGE_VARS") {
      WriteRasterVariables(handle, root);
    } else {
      // Groups, materials and multileader styles are not written.
      WriteDictionary(handle, root, {});
    }
  }
}

// ---- multiline styles

void TsgDWGObjects::WriteMLineStyles(THandle dictionary) {
  // One list serves both the dictionary and the styles below. HandleOf gives the same handle for
  // an item each time, so an entry and its object agree.
  const auto styles = Items<TsgMLineStyle>(Conv().Sections(msMLineStyles));
  std::vector<std::pair<std::string, THandle>> entries;
  for (const TsgMLineStyle* s : styles) entries.emplace_back(std::string(s->GetName()), HandleOf(*s));
  WriteDictionary(dictionary, CreatedHandle("DICTIONARY (NAMED OBJECTS)", dotDictionary), entries);

  // Linetypes go by their index among the entries of the linetype control.
  const std::vector<const TsgDXFLineType*> lineTypes = ControlLineTypes();
  // The name of the linked linetype comes before the stored name. An empty or unknown name falls
  // back to by-layer, so the style can still be written; a name matching the third entry of the
  // list gives 2.
  auto index = [&lineTypes](const TsgMLineStyleElement& e) {
    const std::string upper = UpperName(e.LineType ? e.LineType->GetName() : std::string_view(e.LineTypeName));
    if (upper.empty() || upper == "BYLAYER") return kLineTypeByLayer;
    if (upper == "BYBLOCK") return kLineTypeByBlock;
    for (std::size_t i = 0; i < lineTypes.size(); ++i)
      if (UpperName(lineTypes[i]->GetName()) == upper) return static_cast<std::int32_t>(i);
    return kLineTypeByLayer;
  };

  std::string scratch;
  for (const TsgMLineStyle* s : styles) {
    TsgDWGBits& b = BeginObject(dotMLineStyle, HandleOf(*s));
    b.WriteTV(w_->FileText(s->GetName(), scratch));
    b.WriteTV(w_->FileText(s->Description, scratch));
    b.WriteBS(DwgMLineStyleFlags(s->Flags()));
    b.WriteCMC(s->Color);
    b.WriteBD(s->StartAngle * kDegToRad);
    b.WriteBD(s->EndAngle * kDegToRad);
    // The count is written as one byte, so elements past the 255th are dropped; the loop uses the
    // same n to keep count and data in step.
    const std::size_t n = std::min<std::size_t>(s->Elements.size(), 255);
    b.WriteRC(static_cast<std::uint8_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
      const TsgMLineStyleElement& e = s->Elements[i];
      b.WriteBD(e.Offset);
      b.WriteCMC(e.Color);
      b.WriteBS(index(e));
    }
    w_->EndObject(TsgDWGHandleArray{{hcSoftPointer, dictionary}, {hcHardOwner, 0}});
  }
}

// ---- layouts

void TsgDWGObjects::WriteLayouts(THandle dictionary) {
  // The handles were fixed when the layouts were collected, so the entries can name layout objects
  // that are written only afterwards.
  std::vector<std::pair<std::string, THandle>> entries;
  for (const TLayoutEntry& l : layouts_) entries.emplace_back(l.Name, l.Handle);
  WriteDictionary(dictionary, CreatedHandle("DICTIONARY (NAMED OBJECTS)", dotDictionary), entries);

  const std::int32_t type = w_->ClassNumber("LAYOUT");
  // Stands in for a layout that has no model object, such as a created "Layout1". It is declared
  // outside the loop because `p` refers into it.
  const TsgDXFPlotSettings defaults;
  std::string scratch;
  for (const TLayoutEntry& l : layouts_) {
    const bool model = l.TabOrder == 0;
    const TsgPlotSettingsData& p = l.Layout ? l.Layout->PlotSettings().Data() : defaults.Data();
    TFRect box = l.Layout ? l.Layout->Extents() : TFRect{};
    // An empty box is replaced by zeros before its corners go out as both limits and extents.
    if (box.IsEmpty()) box = TFRect{{0, 0, 0}, {0, 0, 0}};

    // The last argument 1 goes with the second reference to the dictionary in EndObject. Objects
    // begun without it name their owner once, so a change to one side needs the other.
    TsgDWGBits& b = BeginObject(type, l.Handle, nullptr, 1);
    b.WriteTV(w_->FileText(p.PageSetupName, scratch));
    b.WriteTV(w_->FileText(p.PrinterName, scratch));
    // The layout's own "plot to file"-style bit 16 over the flags of its kind.
    const std::int32_t base = model ? 0x2EB0 : 0x2B0;
    // With bit 16 set a model layout gets 0x2EB0 and a paper layout 0x2B0; without it they get
    // 0x2EA0 and 0x2A0. The layout's other flags are not carried over.
    b.WriteBS((base & ~16) | (p.PlotLayoutFlags & 16));
    b.WriteBD(p.UnprintableMarginLeft);
    b.WriteBD(p.UnprintableMarginBottom);
    b.WriteBD(p.UnprintableMarginRight);
    b.WriteBD(p.UnprintableMarginTop);
    b.WriteBD(p.PlotPaperWidth);
    b.WriteBD(p.PlotPaperHeight);
    b.WriteTV(w_->FileText(p.PaperSize, scratch));
    b.Write2BD({p.PlotOriginX, p.PlotOriginY, 0});
    b.WriteBS(p.PaperUnits);
    b.WriteBS(p.PlotRotation);
    b.WriteBS(p.PlotType);
    b.Write2BD({p.PlotWindowLowerLeftX, p.PlotWindowLowerLeftY, 0});
    b.Write2BD({p.PlotWindowUpperRightX, p.PlotWindowUpperRightY, 0});
    b.WriteTV(w_->FileText(p.PlotViewName, scratch));
    b.WriteBD(p.NumeratorOfCustomPrintScale);
    b.WriteBD(p.DenominatorOfCustomPrintScale);
    b.WriteTV(w_->FileText(p.CurrentStyleSheet, scratch));
    b.WriteBS(p.StandardScaleType);
    b.WriteBD(p.ScaleFactor);
    b.Write2BD({p.PaperImageOriginX, p.PaperImageOriginY, 0});

    b.WriteTV(w_->FileText(l.Name, scratch));
    b.WriteBS(l.TabOrder);
    b.WriteBS(1);  // flags
    b.Write3BD({0, 0, 0});  // UCS origin
    b.Write2RD(box.TopLeft);  // limits
    b.Write2RD(box.BottomRight);
    b.Write3BD({0, 0, 0});  // insertion base
    b.Write3BD({1, 0, 0});
    b.Write3BD({0, 1, 0});
    b.WriteBD(0);  // elevation
    b.WriteBS(0);  // orthographic type
    b.Write3BD(box.TopLeft);
    b.Write3BD(box.BottomRight);
    // A layout is tied to its contents through the block record, so handle 0 is an error here and
    // not written as a null reference.
    TsgCADtoDWG::RaiseIf(l.BlockRecord == 0, "Handle is invalid");
    // Without an entity encoder the blocks are written empty, so the viewport reference must be
    // null: it would name an object that is not in the file.
    w_->EndObject(TsgDWGHandleArray{{hcSoftPointer, dictionary},
                                    {hcSoftPointer, dictionary},
                                    {hcHardOwner, 0},
                                    {hcSoftPointer, l.BlockRecord},
                                    {hcSoftPointer, entities_ ? l.FirstViewport : 0},
                                    {hcHardPointer, 0},
                                    {hcHardPointer, 0}});
  }
}

// ---- scales and variables

void TsgDWGObjects::WriteScales(THandle dictionary) {
  const std::int32_t type = w_->ClassNumber("SCALE");
  std::vector<std::pair<std::string, THandle>> entries;
  // The scale objects get their handles here, ahead of the dictionary that lists them. The entry
  // key and the scale's own name, written below, are separate texts of the table.
  for (const TsgDWGScale& s : kDwgScales) entries.emplace_back(s.Entry, AddCreatedElement(s.Entry, type));
  WriteDictionary(dictionary, CreatedHandle("DICTIONARY (NAMED OBJECTS)", dotDictionary), entries);
  std::size_t i = 0;
  for (const TsgDWGScale& s : kDwgScales) {
    // The second pass goes over the same table in the same order, so i picks the handle allotted
    // to this scale in the first pass.
    TsgDWGBits& b = BeginObject(type, entries[i++].second, nullptr, 1);
    b.WriteBS(0);
    b.WriteTV(s.Name);
    b.WriteBD(s.PaperUnits);
    b.WriteBD(s.DrawingUnits);
    b.WriteB(s.UnitScale);
    w_->EndObject(TsgDWGHandleArray{{hcSoftPointer, dictionary}, {hcSoftPointer, dictionary}, {hcHardOwner, 0}});
  }
}

void TsgDWGObjects::WriteVariables(THandle dictionary) {
  const std::int32_t type = w_->ClassNumber("DICTIONARYVAR");
  std::vector<std::pair<std::string, THandle>> entries;
  // As with the scales, handles are allotted first, then the dictionary is written, then the
  // objects in the same table order.
  for (const TsgDWGDictionaryVariable& v : kDwgDictionaryVariables) entries.emplace_back(v.Name, AddCreatedElement(v.Name, type));
  WriteDictionary(dictionary, CreatedHandle("DICTIONARY (NAMED OBJECTS)", dotDictionary), entries);
  std::size_t i = 0;
  for (const TsgDWGDictionaryVariable& v : kDwgDictionaryVariables) {
    TsgDWGBits& b = BeginObject(type, entries[i++].second, nullptr, 1);
    b.WriteRC(0);  // schema
    b.WriteTV(v.Value);
    w_->EndObject(TsgDWGHandleArray{{hcSoftPointer, dictionary}, {hcSoftPointer, dictionary}, {hcHardOwner, 0}});
  }
}

// ---- the drawing properties

// An XRECORD of (RS group code, value) items, the values in the form of
// extended data; the drawing keeps no properties, so the texts are empty.
void TsgDWGObjects::WriteDrawingProperties(THandle handle, THandle owner) {
  const int cp = w_->DwgCodePage();
  // The items are gathered in a buffer of their own because the record states their length in
  // bytes before the bytes themselves.
  TsgDWGBits data;
  auto text = [&](int code, std::string_view value) {
    data.WriteRS(static_cast<std::uint16_t>(code));
    data.WriteEedText(value, cp);
  };
  text(1, "DWGPROPS COOKIE");
  for (const int code : {2, 3, 4, 6, 7, 8, 9}) text(code, "");
  for (int code = 300; code <= 309; ++code) text(code, "=");
  // Each real is a two-byte code and an eight-byte value, so the three take 30 bytes.
  for (const int code : {40, 41, 42}) {
    data.WriteRS(static_cast<std::uint16_t>(code));
    data.WriteRD(0.0);
  }
  text(1, "");
  data.WriteRS(90);
  data.WriteRL(0);

  TsgDWGBits& b = BeginObject(dotXRecord, handle, nullptr, 1);
  b.WriteBL(static_cast<std::int64_t>(data.ByteSize()));
  b.WriteBytes(data.Bytes());
  b.WriteBS(1);  // cloning
  w_->EndObject(TsgDWGHandleArray{{hcSoftPointer, owner}, {hcSoftPointer, owner}, {hcHardOwner, 0}});
}

// ---- display variables

// The frame setting as held: 1 shows the frames of wipe-outs.
void TsgDWGObjects::WriteWipeoutVariables(THandle handle, THandle owner) {
  const TsgCADWipeoutVariables* v = ObjectOf<TsgCADWipeoutVariables>(Conv());
  TsgDWGBits& b = BeginObject(w_->ClassNumber("WIPEOUTVARIABLES"), handle);
  // A drawing without the variables object is written as showing the frames.
  b.WriteBL(v ? v->DisplayFrame : 1);
  w_->EndObject(TsgDWGHandleArray{{hcSoftPointer, owner}, {hcHardOwner, 0}});
}

void TsgDWGObjects::WriteRasterVariables(THandle handle, THandle owner) {
  // The handle passed in is that of the drawing's own variables object, which the created element
  // took over during preparation. The root dictionary thus refers straight to this object, with no
  // dictionary between them.
  const TsgCADRasterVariables* v = ObjectOf<TsgCADRasterVariables>(Conv());
  if (!v) return;
  TsgDWGBits& b = BeginObject(w_->ClassNumber("RASTERVARIABLES"), handle);
  b.WriteBL(0);  // class version
  b.WriteBS(v->DisplayFrame);
  b.WriteBS(v->DisplayQuality);
  b.WriteBS(v->Units);
  w_->EndObject(TsgDWGHandleArray{{hcSoftPointer, owner}, {hcHardOwner, 0}});
}

// ---- image definitions

void TsgDWGObjects::WriteImageDefinitions(THandle dictionary) {
  const auto definitions = Items<TsgDXFImageDef>(Conv().Sections(msImageDefs));
  std::vector<std::pair<std::string, THandle>> entries;
  // Entries carry the handles under which WriteImageDefinition writes the objects, as both ask
  // HandleOf for the same item.
  for (const TsgDXFImageDef* d : definitions) entries.emplace_back(std::string(d->GetName()), HandleOf(*d));
  WriteDictionary(dictionary, CreatedHandle("DICTIONARY (NAMED OBJECTS)", dotDictionary), entries);
  for (const TsgDXFImageDef* d : definitions) WriteImageDefinition(*d, dictionary);
}

// The size is the one the definition holds (pictures are never opened); one
// pixel is (1/width, 1/height) of the picture when it has a size, else (1, 1).
void TsgDWGObjects::WriteImageDefinition(const TsgDXFImageDef& d, THandle dictionary) {
  const THandle handle = HandleOf(d);
  TsgDWGBits& b = BeginObject(w_->ClassNumber("IMAGEDEF"), handle, nullptr, 1);
  b.WriteBL(0);  // class version
  b.Write2RD({d.Size.X, d.Size.Y, 0});
  std::string scratch;
  b.WriteTV(w_->FileText(d.FileName, scratch));
  b.WriteB(true);  // loaded
  b.WriteRC(d.ResolutionUnits);
  // Both sides must be above zero, which also keeps the division from meeting a zero. A picture of
  // 200 by 100 gives (0.005, 0.01).
  const bool sized = d.Size.X > 0 && d.Size.Y > 0;
  b.Write2RD(sized ? TFPoint{1 / d.Size.X, 1 / d.Size.Y, 0} : TFPoint{1, 1, 0});
  // The owner is given relative to this object's handle, the second reference to the same
  // dictionary by its full handle. With the dictionary one below the object the first is {8, 0}.
  w_->EndObject(
      TsgDWGHandleArray{RelativeReference(handle, dictionary), {hcSoftPointer, dictionary}, {hcHardOwner, 0}});
}

}  // namespace kestrane
