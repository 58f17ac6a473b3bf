// The symbol tables of DWG 2000 files: control objects, application
// identifiers, text styles, linetypes, layers, the viewport entry, dimension
// styles and viewport entity headers.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "dwg/write/objects/dwg_objects.h"
#include "model/core/converter.h"
#include "model/core/extended_data.h"
#include "model/core/group.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
// The text area of a linetype: the texts of its text dashes, one after another.
constexpr std::size_t kLineTypeTextArea = 256;
// Bits of the ACAD extended data (1071) of a TrueType text style.
constexpr std::int32_t kFontItalic = 0x01000000;
constexpr std::int32_t kFontBold = 0x02000000;

template <class T>
std::vector<const T*> TableItems(const TsgDXFConverter& conv, TsgModelSection section) {
  std::vector<const T*> items;
  if (const TsgDXFGroup* table = conv.Sections(section))
    for (int i = 0; i < table->Count(); ++i)
      if (auto* item = dynamic_cast<const T*>(table->Items(i))) items.push_back(item);
  return items;
}

// Appends element i of `from` to `to`, of the same kind and code.
void AppendElement(TsgCADExtendedData& to, const TsgCADExtendedData& from, int i) {
  const int code = from.Code(i), type = from.TypeCode(i);
  switch (from.Kind(i)) {
    case edByte: to.AddByte(code, from.AsByte(i), type); break;
    case edInt16: to.AddInt16(code, from.AsInt16(i), type); break;
    case edInt32: to.AddInt32(code, from.AsInt32(i), type); break;
    case edHandle: to.AddHandle(code, type, from.AsHandle(i)); break;
    case edSingle: to.AddSingle(code, type, from.AsSingle(i)); break;
    case edDouble: to.AddDouble(code, type, from.AsDouble(i)); break;
    case edString: to.AddString(code, from.AsString(i), type); break;
    case edPoint2D: to.AddPoint2D(code, from.AsPoint2D(i), type); break;
    case edPoint: to.AddPoint(code, from.AsPoint(i), type); break;
    case edBinary: {
      const std::vector<std::uint8_t> bytes = from.AsBinary(i);
      to.AddBinary(code, bytes.data(), bytes.size(), type);
      break;
    }
    case edBlock: to.AddBlock(code, from.AsBlock(i), type); break;
    case edNone: break;
  }
}

}  // namespace

// Entries are listed in the order written; `count` is the number of entries
// stated when it differs from the list (the block records leave the two spaces out).
void TsgDWGObjects::WriteControl(std::int32_t type, THandle handle, const std::vector<THandle>& entries,
                                 const TsgDWGHandleArray& extra, std::int32_t count) {
  TsgDWGBits& b = BeginObject(type, handle);
  b.WriteBL(count >= 0 ? count : static_cast<std::int32_t>(entries.size()));
  if (type == dotDimStyleControl) b.WriteRC(0);
  TsgDWGHandleArray refs = {{hcSoftPointer, 0}, {hcHardOwner, 0}};
  for (const THandle h : entries) refs.push_back({hcSoftOwner, h});
  refs.insert(refs.end(), extra.begin(), extra.end());
  w_->EndObject(refs);
}

void TsgDWGObjects::WriteAppIds() {
  const THandle control = ControlHandle(dotAppIdControl);
  std::vector<THandle> entries;
  for (const auto& [name, handle] : appIds_) {
    TsgDWGBits& b = BeginObject(dotAppId, handle);
    BeginTableEntry(b, name, true);
    b.WriteRC(0);
    TsgDWGHandleArray refs;
    EntryReferences(refs, control, name);
    w_->EndObject(refs);
    entries.push_back(handle);
  }
  WriteControl(dotAppIdControl, control, entries);
}

// ---- text styles

void TsgDWGObjects::WriteTextStyles() {
  std::vector<THandle> entries;
  if (standardStyle_) {
    WriteStyle(*standardStyle_);
    entries.push_back(HandleOf(*standardStyle_));
  }
  for (const TsgDXFStyle* s : TableItems<TsgDXFStyle>(Conv(), msTextStyles)) {
    WriteStyle(*s);
    entries.push_back(HandleOf(*s));
  }
  WriteControl(dotStyleControl, ControlHandle(dotStyleControl), entries);
}

// A TrueType style keeps its family and its italic and bold bits in the
// extended data of ACAD, as readers look for them; the style's other extended
// data follow.
void TsgDWGObjects::WriteStyle(const TsgDXFStyle& s) {
  const TsgCADExtendedData* own = s.ExtendedData();
  TsgCADExtendedData data;
  if (!s.FontName.empty() && (!own || own->FindCode(1000) < 0)) {
    data.AddString(1001, "ACAD", 1001);
    data.AddString(1000, s.FontName);
    std::int32_t flags = 0;
    if (s.FontStyle & 1) flags |= kFontItalic;
    if (s.FontStyle & 2) flags |= kFontBold;
    data.AddInt32(1071, flags);
    if (own && own->Count() > 0 && own->Code(0) == 1001)
      for (int i = 0; i < own->Count(); ++i) {
        // The ACAD elements join the block above.
        if (i == 0 && own->Kind(0) == edString && SameName(own->AsString(0), "ACAD")) continue;
        AppendElement(data, *own, i);
      }
    own = &data;
  }
  const bool shapeFile = (s.Flags() & 1) != 0;
  TsgDWGBits& b = BeginObject(dotStyle, HandleOf(s), own);
  BeginTableEntry(b, shapeFile ? std::string() : w_->CleanName(s.GetName()), (s.Flags() & 64) != 0);
  b.WriteB(shapeFile);
  b.WriteB((s.Flags() & 4) != 0);  // vertical text
  b.WriteBD(s.FixedHeight);
  b.WriteBD(s.WidthFactor);
  b.WriteBD(s.ObliqueAngle * kDegToRad);
  b.WriteRC(s.TextGenFlags);
  b.WriteBD(s.LastHeightUsed);
  std::string scratch;
  b.WriteTV(w_->FileText(s.PrimaryFont, scratch));
  b.WriteTV(w_->FileText(s.BigFont, scratch));
  TsgDWGHandleArray refs;
  EntryReferences(refs, ControlHandle(dotStyleControl), s.GetName());
  w_->EndObject(refs);
}

// ---- linetypes

// The entries of the linetype control: every linetype but BYLAYER and
// BYBLOCK, CONTINUOUS first, as multiline styles count them.
std::vector<const TsgDXFLineType*> TsgDWGObjects::ControlLineTypes() const {
  std::vector<const TsgDXFLineType*> entries;
  for (const TsgDXFLineType* lt : TableItems<TsgDXFLineType>(Conv(), msLineTypes)) {
    const std::string upper = UpperName(lt->GetName());
    if (upper != "BYLAYER" && upper != "BYBLOCK") entries.push_back(lt);
  }
  std::stable_partition(entries.begin(), entries.end(),
                        [](const TsgDXFLineType* lt) { return UpperName(lt->GetName()) == "CONTINUOUS"; });
  return entries;
}

void TsgDWGObjects::WriteLineTypes() {
  for (const auto* temporary : {byLayer_.get(), byBlock_.get()})
    if (temporary) WriteLineType(*temporary);
  for (const TsgDXFLineType* lt : TableItems<TsgDXFLineType>(Conv(), msLineTypes)) WriteLineType(*lt);
  std::vector<THandle> entries;
  for (const TsgDXFLineType* lt : ControlLineTypes()) entries.push_back(HandleOf(*lt));
  const TsgDWGHandleArray extra = {{hcHardOwner, LineTypeHandle("BYBLOCK")}, {hcHardOwner, LineTypeHandle("BYLAYER")}};
  WriteControl(dotLTypeControl, ControlHandle(dotLTypeControl), entries, extra);
}

// Each text dash keeps its own text: the texts go one after another into the
// text area, each ending with a NUL, and the dash's shape number is the
// offset of its text.
void TsgDWGObjects::WriteLineType(const TsgDXFLineType& lt) {
  const auto& elements = lt.Lines().Elements();
  const std::size_t dashes = std::min<std::size_t>(elements.size(), 255);
  TsgDWGBits& b = BeginObject(dotLType, HandleOf(lt));
  BeginTableEntry(b, w_->CleanName(lt.GetName()), false);
  double length = 0;
  const std::string pattern = TsgCADDirectExport::LineTypePatternText(lt.Lines(), length);
  std::string scratch;
  b.WriteTV(w_->FileText(lt.Description.empty() ? pattern : lt.Description, scratch));
  b.WriteBD(length);
  b.WriteRC('A');
  b.WriteRC(static_cast<std::uint8_t>(dashes));
  std::array<std::uint8_t, kLineTypeTextArea> area{};
  std::size_t used = 0;
  for (std::size_t i = 0; i < dashes; ++i) {
    const TsgLTypeElement& e = elements[i];
    std::int32_t shape = e.ShapeNumber;
    if (e.ElementType & 2) {
      const std::string_view text = w_->FileText(e.Text, scratch);
      shape = static_cast<std::int32_t>(std::min(used, kLineTypeTextArea - 1));
      const std::size_t n = std::min(text.size(), kLineTypeTextArea - 1 - static_cast<std::size_t>(shape));
      std::copy_n(text.begin(), n, area.begin() + shape);
      used = std::min(static_cast<std::size_t>(shape) + n + 1, kLineTypeTextArea - 1);
    }
    b.WriteBD(e.Dash);
    b.WriteBS(shape);
    b.WriteRD(e.XOffset);
    b.WriteRD(e.YOffset);
    b.WriteBD(e.Scale);
    b.WriteBD(e.Rotation * kDegToRad);
    b.WriteBS(e.ElementType);
  }
  b.WriteBytes(area);
  TsgDWGHandleArray refs;
  EntryReferences(refs, ControlHandle(dotLTypeControl), lt.GetName());
  for (std::size_t i = 0; i < dashes; ++i)
    refs.push_back({hcHardPointer, elements[i].Style ? HandleOf(*elements[i].Style) : 0});
  w_->EndObject(refs);
}

// ---- layers

// Layer "0" comes first, as readers expect it.
void TsgDWGObjects::WriteLayers() {
  std::vector<const TsgDXFLayer*> layers;
  if (layerZero_) layers.push_back(layerZero_.get());
  for (const TsgDXFLayer* l : TableItems<TsgDXFLayer>(Conv(), msLayers)) layers.push_back(l);
  std::stable_partition(layers.begin(), layers.end(), [](const TsgDXFLayer* l) { return l->GetName() == "0"; });
  std::vector<THandle> entries;
  for (const TsgDXFLayer* l : layers) {
    WriteLayer(*l);
    entries.push_back(HandleOf(*l));
  }
  WriteControl(dotLayerControl, ControlHandle(dotLayerControl), entries);
}

void TsgDWGObjects::WriteLayer(const TsgDXFLayer& l) {
  TsgDWGBits& b = BeginObject(dotLayer, HandleOf(l));
  BeginTableEntry(b, w_->CleanName(l.GetName()), (l.Flags() & 64) != 0);
  std::int32_t flags = 0;
  if (l.Flags() & TsgDXFLayer::kFrozen) flags |= 1;
  if (!l.IsOn()) flags |= 2;
  if (l.Flags() & TsgDXFLayer::kFrozenByNewViewPort) flags |= 4;
  if (l.Flags() & TsgDXFLayer::kLocked) flags |= 8;
  if (l.IsPlotting() && UpperName(l.GetName()) != "DEFPOINTS") flags |= 16;
  flags |= TsgCADtoDWG::LineWeightCode(true, l.LineWeight()) << 5;
  b.WriteBS(flags);
  b.WriteCMC(l.GetColorCAD());
  TsgDWGHandleArray refs;
  EntryReferences(refs, ControlHandle(dotLayerControl), l.GetName());
  refs.push_back({hcHardPointer, 0});  // plot style
  refs.push_back({hcHardPointer, l.LineType() ? HandleOf(*l.LineType()) : LineTypeHandle("CONTINUOUS")});
  w_->EndObject(refs);
}

// ---- the viewport entry

void TsgDWGObjects::WriteVPort() {
  const TsgDXFVport& v = *activeVPort_;
  const THandle control = ControlHandle(dotVPortControl);
  const THandle handle = HandleOf(v);
  TsgDWGBits& b = BeginObject(dotVPort, handle);
  BeginTableEntry(b, "*ACTIVE", false);
  b.WriteBD(v.ViewHeight);
  b.WriteBD(v.ViewAspectRatio * v.ViewHeight);
  b.Write2RD(v.ViewCenterPoint);
  b.Write3BD(v.ViewTarget);
  b.Write3BD(v.ViewDirection());
  b.WriteBD(v.ViewTwistAngle * kDegToRad);
  b.WriteBD(50);  // lens length
  b.WriteBD(0), b.WriteBD(0);  // front and back clip
  for (int i = 0; i < 4; ++i) b.WriteB(false);  // view mode
  b.WriteRC(0);  // render mode
  b.Write2RD({0, 0, 0});
  b.Write2RD({1, 1, 0});
  b.WriteB(false);  // UCSFOLLOW
  b.WriteBS(v.CircleZoomPercent);
  b.WriteB(true);  // fast zoom
  b.WriteBB(2);    // UCS icon
  b.WriteB(false);  // grid
  b.Write2RD({1, 1, 0});
  b.WriteB(false), b.WriteB(false);  // snap, snap style
  b.WriteBS(0);   // snap isopair
  b.WriteBD(0);   // snap rotation
  b.Write2RD({0, 0, 0});
  b.Write2RD({1, 1, 0});
  b.WriteB(false);
  b.WriteB(v.UCSVP);
  b.Write3BD(v.UCSOrigin);
  b.Write3BD(v.UCSXDir);
  b.Write3BD(v.UCSYDir);
  b.WriteBD(0);  // UCS elevation
  b.WriteBS(0);  // orthographic type
  TsgDWGHandleArray refs;
  EntryReferences(refs, control, "*ACTIVE");
  refs.push_back({hcHardPointer, 0});  // named UCS
  refs.push_back({hcHardPointer, 0});  // base UCS
  w_->EndObject(refs);
  WriteControl(dotVPortControl, control, {handle});
}

// ---- dimension styles

void TsgDWGObjects::WriteDimStyles() {
  std::vector<THandle> entries;
  if (standardDimStyle_) {
    WriteDimStyle(*standardDimStyle_);
    entries.push_back(HandleOf(*standardDimStyle_));
  }
  for (const TsgDXFDimensionStyle* s : TableItems<TsgDXFDimensionStyle>(Conv(), msDimStyles)) {
    WriteDimStyle(*s);
    entries.push_back(HandleOf(*s));
  }
  WriteControl(dotDimStyleControl, ControlHandle(dotDimStyleControl), entries);
}

// Every value the style holds is written from it; the values the model does
// not keep take the format's defaults.
void TsgDWGObjects::WriteDimStyle(const TsgDXFDimensionStyle& s) {
  const TsgDimStyle& d = s.DimProps;
  TsgDWGBits& b = BeginObject(dotDimStyle, HandleOf(s));
  BeginTableEntry(b, s.GetName(), true);
  std::string scratch;
  b.WriteTV(w_->FileText(d.DimPost, scratch));
  b.WriteTV(w_->FileText(d.DimAPost, scratch));
  b.WriteBD(d.DimScale);
  b.WriteBD(d.DimAsz);
  b.WriteBD(d.DimExo);
  b.WriteBD(0.38);  // DIMDLI
  b.WriteBD(d.DimExe);
  for (int i = 0; i < 4; ++i) b.WriteBD(0);  // DIMRND, DIMDLE, DIMTP, DIMTM
  b.WriteB(false), b.WriteB(false);          // DIMTOL, DIMLIM
  b.WriteB(d.DimTih);
  b.WriteB(d.DimToh);
  b.WriteB(d.DimSE1);
  b.WriteB(d.DimSE2);
  b.WriteBS(d.DimTad);
  b.WriteBS(0), b.WriteBS(0);  // DIMZIN, DIMAZIN
  b.WriteBD(std::abs(d.DimTxt) <= 1e-12 ? 2.5 : d.DimTxt);
  b.WriteBD(d.DimCen);
  b.WriteBD(0);  // DIMTSZ
  b.WriteBD(d.DimAltF);
  b.WriteBD(d.DimLFac == 0 ? 1.0 : d.DimLFac);
  b.WriteBD(0);    // DIMTVP
  b.WriteBD(1.0);  // DIMTFAC
  b.WriteBD(d.DimGap);
  b.WriteBD(0);  // DIMALTRND
  b.WriteB(d.DimAlt);
  b.WriteBS(2);  // DIMALTD
  b.WriteB(false);  // DIMTOFL
  b.WriteB(d.DimSah);
  b.WriteB(d.DimTix != 0);
  b.WriteB(false);  // DIMSOXD
  b.WriteCMC(d.DimClrD);
  b.WriteCMC(d.DimClrE);
  b.WriteCMC(d.DimClrT);
  b.WriteBS(0);  // DIMADEC
  b.WriteBS(d.DimDec);
  b.WriteBS(4);  // DIMTDEC
  b.WriteBS(2);  // DIMALTU
  b.WriteBS(2);  // DIMALTTD
  b.WriteBS(0), b.WriteBS(0);  // DIMAUNIT, DIMFRAC
  b.WriteBS(2);   // DIMLUNIT
  b.WriteBS('.');  // DIMDSEP
  b.WriteBS(0), b.WriteBS(0);  // DIMTMOVE, DIMJUST
  b.WriteB(d.DimSD1);
  b.WriteB(d.DimSD2);
  b.WriteBS(1);  // DIMTOLJ
  b.WriteBS(0), b.WriteBS(0), b.WriteBS(0);  // DIMTZIN, DIMALTZ, DIMALTTZ
  b.WriteB(false);  // DIMUPT
  b.WriteBS(3);     // DIMATFIT
  b.WriteBS(TsgCADtoDWG::LineWeightCode(false, d.DimLwD));
  b.WriteBS(TsgCADtoDWG::LineWeightCode(false, d.DimLwE));
  b.WriteB(false);
  TsgDWGHandleArray refs;
  EntryReferences(refs, ControlHandle(dotDimStyleControl), s.GetName());
  const TsgDXFStyle* text = s.TextStyle();
  refs.push_back({hcHardPointer, text ? HandleOf(*text) : TextStyleHandle("STANDARD")});
  for (const int slot : {TsgDXFDimensionStyle::asLdrBlk, TsgDXFDimensionStyle::asBlk, TsgDXFDimensionStyle::asBlk1,
                         TsgDXFDimensionStyle::asBlk2}) {
    const TsgDXFBlock* arrow = s.ArrowBlock(slot);
    refs.push_back({hcHardPointer, arrow ? HandleOf(arrow->BlockRecord()) : 0});
  }
  w_->EndObject(refs);
}

// ---- viewport entity headers

void TsgDWGObjects::WriteViewportHeaders() {
  std::vector<THandle> entries;
  for (const int i : created_.FindByType(dotVPEntHdr)) {
    const TsgDWGCreatedElement& e = created_[i];
    TsgDWGBits& b = BeginObject(dotVPEntHdr, e.Handle);
    BeginTableEntry(b, e.Position == 1 ? "1" : "", true);
    b.WriteB(false);  // viewport on
    TsgDWGHandleArray refs = e.Handles;
    if (!entities_) refs[3].Handle = 0;  // no entity is written for the viewport
    w_->EndObject(refs);
    entries.push_back(e.Handle);
  }
  WriteControl(dotVPEntHdrControl, ControlHandle(dotVPEntHdrControl), entries);
}

}  // namespace kestrane
