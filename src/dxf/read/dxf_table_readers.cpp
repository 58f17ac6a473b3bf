// Readers of the symbol table records: LAYER, LTYPE, STYLE, DIMSTYLE, VPORT.
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "dxf/read/dxf_objects.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// Common to the records: name (2) and flags (70); a record named like an item
// that entities referred to before the table was read fills that item in.
class TdxfPenTableItem : public TdxfEntity {
 public:
  // The item is bound as soon as the name arrives, in the middle of the record, and Model then
  // points to another object. Readers derived from this class therefore collect their values in
  // their own fields and write to Model only in Apply; anything stored in Model before group 2
  // would stay behind in the replaced object. The group still goes on to the base, because Apply
  // reads the name from Texts[2].
  void TakeCode(TdxfLoader& l) override {
    if (l.R.Code == 2 && !InDatabase && Parent && Parent->Model) {
      const std::string_view name = TrimDxfValue(l.R.GetString());
      TsgDXFEntity* existing = Parent->Model->FindEntityByName(name);
      // Only an item of the record's own class: a LAYER record in the LTYPE
      // table must not fill in a linetype that entities asked for.
      if (existing && Model && typeid(*existing) == typeid(*Model) && l.IsForwardItem(existing)) {
        // Once forgotten, the item no longer matches a second record of the same name. That record
        // stays unbound, and TdxfTable::AddChild drops it as a duplicate, so the first definition
        // wins.
        l.ForgetForwardItem(existing);
        BindTo(existing);
      }
    }
    TdxfEntity::TakeCode(l);
  }
  void Apply(TdxfLoader& l) override {
    ApplyHandle(l);
    if (!Model) return;
    const std::string_view name = TrimDxfValue(Texts[2]);
    // A bound item was found by this very name; only a new one still needs it.
    if (!InDatabase) Model->SetName(name);
    Model->SetFlags(Ints[10]);
  }
};

class TdxfLayer : public TdxfPenTableItem {
 public:
  TdxfLayer() { SetModel(std::make_unique<TsgDXFLayer>()); }
  void TakeCode(TdxfLoader& l) override {
    if (l.R.Code == 290) Plot = l.R.GetInteger() != 0;
    else TdxfPenTableItem::TakeCode(l);
  }
  void Apply(TdxfLoader& l) override {
    TdxfPenTableItem::Apply(l);
    // The cast also holds for a bound item, since TakeCode binds only when both types are
    // identical.
    auto& layer = static_cast<TsgDXFLayer&>(*Model);
    // A negative colour number is a layer that is off; completion makes it positive.
    // The index beside a true colour is kept for the files that need one.
    // (The range is tested before any negation: the lowest 32-bit number has none.)
    const int index = ColorGiven && Color != 0 && Color >= -255 && Color <= 255 ? (Color < 0 ? -Color : Color)
                                                                              : TsgColorCAD::kNoIndex;
    // Example: colour -3 beside a true colour keeps index 3, while 0 or 300 gives kNoIndex.
    // Without a true colour the number is passed on with its sign.
    layer.SetColorCAD(TrueColor >= 0
                          ? ColorFromTrueColor(static_cast<std::uint32_t>(TrueColor), index)
                          : ColorFromIndex(Color));
    // A true colour has no sign to carry the off state, so it is set here.
    if (TrueColor >= 0 && Color < 0) layer.SetLayerOn(false);
    const std::string_view lt = TrimDxfValue(Texts[6]);
    // If the LTYPE record has not been read yet, the lookup creates the linetype and remembers it
    // as a forward item, which TdxfLType later fills in. An empty name leaves the linetype
    // untouched.
    if (!lt.empty()) layer.SetLineType(l.LookupLineType(lt));
    // -1 stands for the default weight and must not reach the conversion from hundredths.
    layer.SetLineWeight(LineWeight == -1 ? fLineWeightDefault : LineWeightFromHundredths(LineWeight));
    layer.SetIsPlotting(Plot);
  }
  bool Plot = true;
};

// The groups of one dash element carry no index: group 49 opens an element and those after it
// describe that element, so their order in the file matters.
class TdxfLType : public TdxfPenTableItem {
 public:
  TdxfLType() { SetModel(std::make_unique<TsgDXFLineType>()); }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    switch (r.Code) {
      case 49: Elements.emplace_back().Dash = r.GetFloat(); return;
      case 74: Current().ElementType = static_cast<std::uint8_t>(r.GetInteger()); return;
      case 75: Current().ShapeNumber = static_cast<std::int16_t>(r.GetInteger()); return;
      case 340: Current().StyleHandle = r.GetHandle(); return;
      case 46: Current().Scale = r.GetFloat(); return;
      case 50: Current().Rotation = r.GetFloat(); return;
      case 44: Current().XOffset = r.GetFloat(); return;
      case 45: Current().YOffset = r.GetFloat(); return;
      // Not trimmed, unlike names: spaces can be part of the text drawn in the line.
      case 9: Current().Text = std::string(r.GetString()); return;
      case 3: Description = std::string(r.GetString()); return;
      default: TdxfPenTableItem::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    TdxfPenTableItem::Apply(l);
    auto& lt = static_cast<TsgDXFLineType&>(*Model);
    lt.Description = Description;
    // Cleared first so that the elements replace whatever a bound linetype holds instead of adding
    // to it.
    lt.Lines().Clear();
    for (TsgLTypeElement& e : Elements) lt.Lines().AddElement(std::move(e));
    // Needs the full list, so it comes after the loop.
    lt.Lines().ComputeLength();
  }
  // The element that the latest group 49 opened. A detail group ahead of the first 49 gets an
  // element of its own, because back() on an empty vector is undefined.
  TsgLTypeElement& Current() {
    if (Elements.empty()) Elements.emplace_back();
    return Elements.back();
  }
  std::vector<TsgLTypeElement> Elements;
  std::string Description;
};

class TdxfStyle : public TdxfPenTableItem {
 public:
  // Width factor 1 and last height 2.5 hold when the record leaves those groups out.
  TdxfStyle() { SetModel(std::make_unique<TsgDXFStyle>()); Reals[1] = 1; Reals[2] = 2.5; }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    // Only notes that group 3 was present; the base call below still has to store its text.
    if (r.Code == 3) HasFont = true;
    if (r.Code == 1000) FaceName = std::string(TrimDxfValue(r.GetString()));
    else if (r.Code == 1071) FontBits = r.GetInteger();
    TdxfPenTableItem::TakeCode(l);
  }
  void Apply(TdxfLoader& l) override {
    TdxfPenTableItem::Apply(l);
    auto& s = static_cast<TsgDXFStyle&>(*Model);
    // A new style without a name becomes STANDARD; if the table already has one, this record is
    // then dropped as a duplicate.
    if (TrimDxfValue(Texts[2]).empty() && !InDatabase) s.SetName("STANDARD");
    s.FixedHeight = Reals[0];
    s.WidthFactor = Reals[1];
    s.LastHeightUsed = Reals[2];
    s.ObliqueAngle = Reals[10];
    s.TextGenFlags = static_cast<std::uint8_t>(Ints[11]);
    const std::string_view font = TrimDxfValue(Texts[3]);
    // A missing group 3 gives "txt", a blank one "simplex.shx".
    s.PrimaryFont = !HasFont ? "txt" : font.empty() ? "simplex.shx" : std::string(font);
    s.BigFont = std::string(TrimDxfValue(Texts[4]));
    s.FontName = FaceName;
    // Bits 24 and 25 move down to bits 0 and 1 and the rest is dropped: 0x2000022 gives 2,
    // 0x3000000 gives 3.
    s.FontStyle = static_cast<std::uint8_t>(((FontBits & 0x1000000) ? 1 : 0) | ((FontBits & 0x2000000) ? 2 : 0));
  }
  bool HasFont = false;
  std::string FaceName;
  std::int32_t FontBits = 0;
};

class TdxfDimStyle : public TdxfPenTableItem {
 public:
  TdxfDimStyle() { SetModel(std::make_unique<TsgDXFDimensionStyle>()); }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    TsgDimStyle& d = props;
    switch (r.Code) {
      // DIMSTYLE records carry their handle in group 105, not in the usual 5.
      case 105: Handle = r.GetHandle(); return;
      case 40: d.DimScale = r.GetFloat(); return;
      case 41: d.DimAsz = r.GetFloat(); return;
      case 42: d.DimExo = r.GetFloat(); return;
      case 44: d.DimExe = r.GetFloat(); return;
      case 140: d.DimTxt = r.GetFloat(); return;
      case 141: d.DimCen = r.GetFloat(); return;
      case 144: d.DimLFac = r.GetFloat(); return;
      case 147: d.DimGap = r.GetFloat(); return;
      case 73: d.DimTih = r.GetInteger() != 0; return;
      case 74: d.DimToh = r.GetInteger() != 0; return;
      case 75: d.DimSE1 = r.GetInteger() != 0; return;
      case 76: d.DimSE2 = r.GetInteger() != 0; return;
      case 77: d.DimTad = r.GetInteger(); return;
      case 173: d.DimSah = r.GetInteger() != 0; return;
      case 174: d.DimTix = r.GetInteger(); return;
      case 271: d.DimDec = r.GetInteger(); return;
      case 281: d.DimSD1 = r.GetInteger() != 0; return;
      case 282: d.DimSD2 = r.GetInteger() != 0; return;
      case 176: d.DimClrD = ColorFromIndex(r.GetInteger()); return;
      case 177: d.DimClrE = ColorFromIndex(r.GetInteger()); return;
      case 178: d.DimClrT = ColorFromIndex(r.GetInteger()); return;
      case 371: d.DimLwD = LineWeightFromHundredths(r.GetInteger()); return;
      case 372: d.DimLwE = LineWeightFromHundredths(r.GetInteger()); return;
      case 340: textStyle = r.GetHandle(); return;
      // The slots do not follow the group numbers: 342, 343 and 344 fill 0 to 2, and 341 fills 3.
      case 341: arrows[3] = r.GetHandle(); return;
      case 342: arrows[0] = r.GetHandle(); return;
      case 343: arrows[1] = r.GetHandle(); return;
      case 344: arrows[2] = r.GetHandle(); return;
      default: TdxfPenTableItem::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    TdxfPenTableItem::Apply(l);
    auto& s = static_cast<TsgDXFDimensionStyle&>(*Model);
    // Replaces the whole set, so a bound style also gets the defaults for groups the record left
    // out.
    s.DimProps = props;
    s.TextStyleHandle = textStyle;
    s.ArrowHandles = arrows;
  }
  // Starts from the built-in defaults, not from the header values of the drawing being read.
  TsgDimStyle props = TsgHeadVarStruct{}.DimProps;
  THandle textStyle = 0;
  std::array<THandle, 4> arrows{};
};

// Not a TdxfPenTableItem, so a viewport record never fills in a forward item. Of several records
// with one name, such as "*ACTIVE", the table keeps the first.
class TdxfVport : public TdxfEntity {
 public:
  TdxfVport() { SetModel(std::make_unique<TsgDXFVport>()); Reals[1] = 1; }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    switch (r.Code) {
      case 110: ucsOrg.X = r.GetFloat(); return;
      case 120: ucsOrg.Y = r.GetFloat(); return;
      case 130: ucsOrg.Z = r.GetFloat(); return;
      case 111: ucsX.X = r.GetFloat(); return;
      case 121: ucsX.Y = r.GetFloat(); return;
      case 131: ucsX.Z = r.GetFloat(); return;
      case 112: ucsY.X = r.GetFloat(); return;
      case 122: ucsY.Y = r.GetFloat(); return;
      case 132: ucsY.Z = r.GetFloat(); return;
      default: TdxfEntity::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    ApplyHandle(l);
    auto& v = static_cast<TsgDXFVport&>(*Model);
    v.SetName(TrimDxfValue(Texts[2]));
    v.ViewCenterPoint = Points[2];
    v.SetViewDirection(Points[6]);
    v.ViewTarget = Points[7];
    v.ViewHeight = Reals[0];
    v.ViewAspectRatio = Reals[1];
    v.ViewTwistAngle = Reals[11];
    v.CircleZoomPercent = Ints[12];
    v.UCSOrigin = ucsOrg;
    v.UCSXDir = ucsX;
    v.UCSYDir = ucsY;
    v.UCSVP = Ints[5] == 1;
  }
  // World origin and axes, kept for each component the record does not give.
  TFPoint ucsOrg{0, 0, 0}, ucsX{1, 0, 0}, ucsY{0, 1, 0};
};

}  // namespace

// Returns null for any other name. BLOCK_RECORD is also a table record, but CreateStructureReader
// makes its reader.
std::unique_ptr<TdxfObject> CreateTableRecordReader(std::string_view name) {
  if (SameName(name, "LAYER")) return std::make_unique<TdxfLayer>();
  if (SameName(name, "LTYPE")) return std::make_unique<TdxfLType>();
  if (SameName(name, "STYLE")) return std::make_unique<TdxfStyle>();
  if (SameName(name, "DIMSTYLE")) return std::make_unique<TdxfDimStyle>();
  if (SameName(name, "VPORT")) return std::make_unique<TdxfVport>();
  return nullptr;
}

}  // namespace kestrane
