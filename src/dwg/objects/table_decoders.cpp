// The decoders of the DWG symbol tables: control objects, block records, layers, text styles, linetypes, viewports, applications and dimension styles.
#include "dwg/objects/table_decoders.h"

#include <algorithm>
#include <cstring>
#include <numbers>

#include "dwg/dwg_error.h"
#include "dwg/dwg_reader.h"
#include "dwg/line_weights.h"
#include "dwg/objects/object_database.h"
#include "model/core/extended_data.h"
#include "model/core/section.h"

namespace kestrane {

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;
// The bits a handle reference takes at least: its code and counter byte.
constexpr std::uint64_t kMinHandleBits = 8;
// Hard-owner references: the entries a control holds.
constexpr unsigned kHardOwner = 2;

// Moves the child of `table` named `name` to position `at`.
void MoveToPosition(TsgDXFTable& table, std::string_view name, int at) {
  for (int i = 0; i < table.Count(); ++i)
    if (SameName(table.Items(i)->GetName(), name)) {
      if (i != at) table.InsertEntity(at, table.DeleteEntity(i));
      return;
    }
}

}  // namespace

bool IsPaperSpaceBlockName(std::string_view name) {
  constexpr std::string_view kPaper = "*PAPER_SPACE";
  if (name.size() < kPaper.size()) return false;
  const std::string_view head = name.substr(0, kPaper.size());
  return SameName(head, kPaper) || SameName(head, "$PAPER_SPACE");
}

// ---- control objects

void TdwgCustomControl::ReadData() {
  ReadObjectCommon();
  count_ = R.ReadBL(S.Main);
  ReadHandles(CheckedCount(count_, kMinHandleBits, "table entries"));
}

// The owner (the controls have none that is kept), reactors, the entries and
// the handles of the kind.
void TdwgCustomControl::ReadHandles(std::uint32_t count) {
  S.ReadHandle(frame_.Handle);
  ReadReactorHandles(reactorCount_, xdicPresent_);
  ReadEntryHandles(count);
  ReadControlHandles();
}

void TdwgCustomControl::ReadEntryHandles(std::uint32_t count) {
  children_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    unsigned code = 0;
    const THandle h = S.ReadHandle(frame_.Handle, &code);
    if (code == kHardOwner) AddChild(h);
  }
}

void TdwgCustomControl::AddChild(THandle h) {
  if (h != 0 && std::find(children_.begin(), children_.end(), h) == children_.end()) children_.push_back(h);
}

// The table becomes the database's before its entries are decoded, so that
// the entries and what they refer to find it.
void TdwgCustomControl::Resolve() {
  TsgDXFConverter& conv = Conv();
  TsgDXFGroup* tables = conv.Sections(msTables);
  if (!tables) tables = conv.AddStandardTable(msTables);
  std::unique_ptr<TsgDXFEntity> old;
  for (int i = 0; tables && i < tables->Count(); ++i)
    if (SameName(tables->Items(i)->GetName(), TableName())) {
      old = tables->DeleteEntity(i);
      break;
    }
  TsgDXFTable& table = M();
  table.SetName(TableName());
  table.SetConverter(&conv);
  if (tables && tables->AddEntity(std::move(item_)) >= 0) installed_ = &table;
  else installed_ = nullptr;
  // Records made before the table was read are kept aside by the database,
  // so that nothing that points at them dangles.
  if (old) conv.KeepOrphan(std::move(old));
  if (!installed_) return;
  Db.TableInstalled(*installed_);
  for (const THandle c : children_) {
    if (Db.Failed()) break;
    Db.ObjectByHandle(c);
  }
  AfterEntries();
}

TsgDXFEntity* TdwgCustomControl::Place(bool) {
  item_.reset();  // a table that was not installed
  return installed_;
}

void TdwgBlockControl::ReadControlHandles() {
  model_ = S.ReadHandle(frame_.Handle);
  paper_ = S.ReadHandle(frame_.Handle);
}

void TdwgBlockControl::Resolve() {
  const TdwgHeaderHandles& h = Db.Handles();
  if (model_ == 0) model_ = h.ModelSpaceBlockRecord;
  if (paper_ == 0) paper_ = h.PaperSpaceBlockRecord;
  Db.SetSpaceRecords(model_, paper_, children_);
  AddChild(model_);
  AddChild(paper_);
  TdwgCustomControl::Resolve();
}

void TdwgLayerControl::AfterEntries() {
  TsgDXFTable& table = *installed_;
  if (table.FindByName("0") == nullptr) {
    auto zero = std::make_unique<TsgDXFLayer>();
    zero->SetName("0");
    zero->SetConverter(&Conv());
    TsgDXFEntity* raw = zero.get();
    if (table.AddEntity(std::move(zero)) >= 0) raw->RegisterHandle(Conv());
  }
  MoveToPosition(table, "0", 0);
}

// Styles of shape files come without a name: they are named "SHAPE" and the
// first number from 0 that no style has.
void TdwgStyleControl::AfterEntries() {
  TsgDXFTable& table = *installed_;
  int next = 0;
  for (int i = 0; i < table.Count(); ++i) {
    TsgDXFEntity* style = table.Items(i);
    if (!style->GetName().empty()) continue;
    std::string name;
    do name = "SHAPE" + std::to_string(next++);
    while (table.FindByName(name) != nullptr);
    style->SetName(name);
  }
}

void TdwgLTControl::ReadControlHandles() {
  byBlock_ = S.ReadHandle(frame_.Handle);
  byLayer_ = S.ReadHandle(frame_.Handle);
}

void TdwgLTControl::Resolve() {
  AddChild(byBlock_);
  AddChild(byLayer_);
  AddChild(Db.Handles().LineTypeContinuous);
  TdwgCustomControl::Resolve();
}

// BYBLOCK, BYLAYER and CONTINUOUS take positions 0, 1 and 2, the positions
// linetype indices count from.
void TdwgLTControl::AfterEntries() {
  for (const std::string_view name : {"CONTINUOUS", "BYLAYER", "BYBLOCK"}) MoveToPosition(*installed_, name, 0);
  Db.ForgetStandardLineTypes();
}

// Before 2004 the entries of the dimension style control are mixed with
// other handles: entries have code 2, reactors code 4; the extended
// dictionary (code 3) or a code 5 handle ends the first run, and a code 5
// handle ends the search for entries still missing.
void TdwgDimStyleControl::ReadHandles(std::uint32_t count) {
  if (R2004()) {
    // The entries' count is followed by the count of the handles of code 5
    // behind the entries (RC); in 2004 files the handles follow it.
    R.ReadRC(S.Main);
    TdwgCustomControl::ReadHandles(count);
    return;
  }
  const THandle h = frame_.Handle;
  S.ReadHandle(h);
  S.ReadHandle(h);
  std::uint32_t entries = 0;
  for (unsigned code = 0; entries < count;) {
    const THandle e = S.ReadHandle(h, &code);
    if (code == kHardOwner) {
      AddChild(e);
      ++entries;
    }
    if (code == 3 || code == 5) break;
  }
  for (unsigned code = 0; entries < count && code != 5;) {
    const THandle e = S.ReadHandle(h, &code);
    if (code == kHardOwner) {
      AddChild(e);
      ++entries;
    }
  }
}

void TdwgAppIDControl::AfterEntries() {
  for (int i = 0; i < installed_->Count(); ++i)
    if (SameName(installed_->Items(i)->GetName(), "ACAD")) Db.NoteAcadApplication(installed_->Items(i)->Handle());
}

// ---- table entries

TsgDXFEntity* TdwgTableItem::GetOwner() {
  if (TsgDXFEntity* owner = TdwgObject::GetOwner(); owner && dynamic_cast<TsgDXFTable*>(owner)) return owner;
  return FallbackOwner();
}

TsgDXFEntity* TdwgTableItem::FallbackOwner() {
  const TsgModelSection s = FallbackSection();
  TsgDXFGroup* table = Conv().Sections(s);
  return table ? table : Conv().AddStandardTable(s);
}

void TdwgTableItem::ReadEntryHandles() {
  ownerHandle_ = S.ReadHandle(frame_.Handle);
  ReadReactorHandles(reactorCount_, xdicPresent_);
  S.ReadHandle(frame_.Handle);  // external reference block
}

// ---- block record

TdwgBlockRecord::TdwgBlockRecord(TdwgDataBase& db, const TdwgFrame& frame, std::unique_ptr<TsgDXFEntity> item)
    : TdwgTableItem(db, frame, std::move(item)) {
  target_ = &M();
  if (frame.Handle != 0 && frame.Handle == db.SpaceRecord(false)) {
    if (TsgDXFBlock* b = db.SpaceBlock(false)) target_ = b;
  } else if (frame.Handle != 0 && frame.Handle == db.SpaceRecord(true)) {
    if (TsgDXFBlock* b = db.SpaceBlock(true)) target_ = b;
  }
}

TsgDXFEntity* TdwgBlockRecord::EntryOf(TsgDXFEntity* item) const {
  if (!item) return nullptr;
  // Lookups made while the record is read find the block it fills.
  if (item == item_.get()) return &target_->BlockRecord();
  return &static_cast<TsgDXFBlock*>(item)->BlockRecord();
}

void TdwgBlockRecord::ReadData() {
  // The handle read is the record's; the block's own comes with its BLOCK entity.
  M().SetHandle(0);
  TsgDXFBlock& b = Target();
  b.BlockRecord().SetHandle(frame_.Handle);
  ReadTableEntryCommon();
  TdwgBitPos& p = S.Main;
  const bool anonymous = R.ReadB(p) != 0;
  const bool attributes = R.ReadB(p) != 0;
  const bool xref = R.ReadB(p) != 0;
  const bool overlay = R.ReadB(p) != 0;
  std::int32_t flags = entryFlags_ | (anonymous ? 1 : 0) | (attributes ? 2 : 0) | (xref ? 4 : 0) | (overlay ? 8 : 0);

  std::string name = entryName_;
  const bool prepared = target_ != &M();
  const std::int64_t position = Db.BlockControlPosition(frame_.Handle);
  if (anonymous || name == "*D" || name == "*E") {
    if (position >= 0) name += std::to_string(position);
    flags |= 1;
  } else if (IsPaperSpaceBlockName(name) && frame_.Handle != Db.SpaceRecord(true)) {
    if (position >= 0) name += std::to_string(position);
  }
  if (!prepared) b.SetName(name);

  if (R2000()) R.ReadB(p);  // loaded
  std::int32_t owned = 0;
  if (R2004() && !xref && !overlay) owned = R.ReadBL(p);
  b.SetFlags(flags);
  b.BasePoint = R.Read3BD(p);
  b.XrefPath = S.ReadText();
  std::uint32_t inserts = 0;
  if (R2000()) {
    for (std::uint64_t left = frame_.End > p ? (frame_.End - p) / 8 : 0; left > 0 && R.ReadRC(p) != 0; --left)
      ++inserts;
    b.Description = S.ReadText();
    const std::int32_t preview = R.ReadBL(p);
    if (preview < 0 || static_cast<std::uint64_t>(preview) * 8 > frame_.End - std::min(p, frame_.End))
      throw EReadError("a block preview of " + std::to_string(preview) + " bytes at byte " + std::to_string(p >> 3) +
                       " passes the end of the object at byte " + std::to_string(frame_.End >> 3));
    R.Advance(p, 8 * static_cast<std::uint64_t>(preview));
  }
  if (R2007()) {
    b.BlockRecord().Units = R.ReadBS(p);
    b.BlockRecord().Explodable = R.ReadB(p) != 0;
    b.BlockRecord().Scalable = R.ReadRC(p) != 0;
  }

  const THandle h = frame_.Handle;
  ownerHandle_ = S.ReadHandle(h);
  ReadReactorHandles(reactorCount_, xdicPresent_);
  S.ReadHandle(h);  // external reference block
  blockEntity_ = S.ReadHandle(h);
  if (R2004()) ReadChildHandles(owned);
  else if (!xref && !overlay) ReadChildHandles(0);
  S.ReadHandle(h);  // block end
  if (R2000()) {
    for (std::uint32_t i = 0, n = CheckedCount(inserts, kMinHandleBits, "block inserts"); i < n; ++i)
      S.ReadHandle(h);
    b.BlockRecord().LayoutHandle = S.ReadHandle(h);
  }
}

// The owner and the entities first, then the BLOCK entity fills in the
// block's own handle and layer.
void TdwgBlockRecord::Resolve() {
  TdwgObject::Resolve();
  if (blockEntity_ != 0) Db.DecodeBlockEntity(blockEntity_, Target());
}

TsgDXFEntity* TdwgBlockRecord::Place(bool spacesOnly) {
  if (target_ == &M()) return TdwgObject::Place(spacesOnly);
  // The prepared model or paper space block is in BLOCKS already.
  item_.reset();
  target_->RegisterHandle(Conv());
  return target_;
}

// ---- layer

void TdwgLayer::ReadData() {
  ReadTableEntryCommon();
  TsgDXFLayer& l = M();
  TdwgBitPos& p = S.Main;
  std::int32_t flags = entryFlags_;
  bool off = false;
  double weight = fLineWeightDefault;
  bool plot = true;
  if (!R2000()) {
    if (R.ReadB(p)) flags |= TsgDXFLayer::kFrozen;
    off = R.ReadB(p) != 0;
    if (R.ReadB(p)) flags |= TsgDXFLayer::kFrozenByNewViewPort;
    if (R.ReadB(p)) flags |= TsgDXFLayer::kLocked;
  } else {
    const std::int32_t f = R.ReadBS(p);
    if (f & 1) flags |= TsgDXFLayer::kFrozen;
    off = (f & 2) != 0;
    if (f & 4) flags |= TsgDXFLayer::kFrozenByNewViewPort;
    if (f & 8) flags |= TsgDXFLayer::kLocked;
    plot = (f & 16) != 0;
    weight = DwgLineWeight(static_cast<std::uint8_t>((f >> 5) & 31));
  }
  TsgColorCAD color = S.ReadCMC();
  // A negative index is a layer that is off.
  if (color.Kind == TsgColorCAD::ckIndex && color.Value < 0) {
    color = ColorFromIndex(-color.Value);
    off = true;
  }
  const THandle h = frame_.Handle;
  ownerHandle_ = S.ReadHandle(h);
  ReadReactorHandles(reactorCount_, xdicPresent_);
  S.ReadHandle(h);  // external reference block
  if (R2000()) S.ReadHandle(h);  // plot style
  if (R2007()) S.ReadHandle(h);  // material
  lineType_ = S.ReadHandle(h);

  l.SetName(entryName_);
  l.SetLineWeight(weight);
  l.SetIsPlotting(plot);
  l.SetLayerOn(!off);
  l.SetColorCAD(color);
  l.SetFlags(flags);
}

void TdwgLayer::Resolve() {
  TdwgObject::Resolve();
  if (TsgDXFEntity* lt = Lookup(lineType_, TdwgRole::LineType)) M().SetLineType(static_cast<TsgDXFLineType*>(lt));
}

// ---- text style

void TdwgStyle::ReadData() {
  ReadTableEntryCommon();
  TsgDXFStyle& s = M();
  TdwgBitPos& p = S.Main;
  s.SetName(entryName_);
  std::int32_t flags = entryFlags_;
  if (R.ReadB(p)) flags |= 1;  // shape file
  if (R.ReadB(p)) flags |= 4;  // vertical text
  s.SetFlags(flags);
  s.FixedHeight = R.ReadBD(p);
  s.WidthFactor = R.ReadBD(p);
  s.ObliqueAngle = R.ReadBD(p) * kRadToDeg;
  s.TextGenFlags = R.ReadRC(p);
  s.LastHeightUsed = R.ReadBD(p);
  s.PrimaryFont = S.ReadText();
  s.BigFont = S.ReadText();
  ReadEntryHandles();
}

// ACAD extended data of a style: the TrueType family name (1000) and, in the
// highest byte of 1071, italic (bit 24) and bold (bit 25).
void TdwgStyle::ApplyExtendedData(const TsgCADExtendedData& x) {
  TsgDXFStyle& s = M();
  if (const int i = x.FindCode(1071); i >= 0) {
    const std::uint32_t f = static_cast<std::uint32_t>(x.AsInt32(i));
    s.FontStyle = static_cast<std::uint8_t>(((f & 0x01000000u) ? 1 : 0) | ((f & 0x02000000u) ? 2 : 0));
  }
  if (const int i = x.FindCode(1000); i >= 0) s.FontName = std::string(x.AsString(i));
}

// ---- linetype

void TdwgLType::ReadData() {
  ReadTableEntryCommon();
  TsgDXFLineType& lt = M();
  TdwgBitPos& p = S.Main;
  lt.SetName(entryName_);
  lt.SetFlags(entryFlags_);
  lt.Description = S.ReadText();
  R.SkipFields(p, {skBD, skRC});  // pattern length, alignment
  const std::uint32_t dashes = R.ReadRC(p);
  std::vector<TsgLTypeElement> elements;
  elements.reserve(dashes);
  bool texts = false;
  for (std::uint32_t i = 0; i < dashes; ++i) {
    TsgLTypeElement& e = elements.emplace_back();
    e.Dash = R.ReadBD(p);
    e.ShapeNumber = static_cast<std::int16_t>(R.ReadBS(p));
    e.XOffset = R.ReadRD(p);
    e.YOffset = R.ReadRD(p);
    e.Scale = R.ReadBD(p);
    e.Rotation = R.ReadBD(p) * kRadToDeg;
    e.ElementType = static_cast<std::uint8_t>(R.ReadBS(p));
    if (e.ElementType & 2) texts = true;
  }
  // The text area: each text dash starts at the offset its shape number gives.
  // 2007 and later files keep it as UTF-16 and only when a dash has a text.
  std::string area;
  if (!R2007()) {
    std::uint8_t bytes[256];
    R.ReadRawBytes(p, bytes);
    area.assign(reinterpret_cast<const char*>(bytes), sizeof bytes);
  } else if (texts) {
    std::u16string units(256, u'\0');
    for (char16_t& u : units) u = static_cast<char16_t>(static_cast<std::uint16_t>(R.ReadRS(p)));
    for (auto& e : elements)
      if (e.ElementType & 2) {
        const size_t at = std::min<size_t>(static_cast<std::uint16_t>(e.ShapeNumber) / 2, units.size());
        const size_t end = units.find(u'\0', at);
        e.Text = Utf16ToCodePage(units.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at),
                                 Db.CodePage());
        e.ShapeNumber = 0;
      }
  }
  if (!R2007())
    for (auto& e : elements)
      if (e.ElementType & 2) {
        const size_t at = std::min<size_t>(static_cast<std::uint16_t>(e.ShapeNumber), area.size());
        e.Text = std::string(area.c_str() + at, strnlen(area.c_str() + at, area.size() - at));
        e.ShapeNumber = 0;
      }

  const THandle h = frame_.Handle;
  ReadEntryHandles();
  styles_.reserve(dashes);
  for (std::uint32_t i = 0; i < dashes; ++i) styles_.push_back(S.ReadHandle(h));
  for (TsgLTypeElement& e : elements) lt.Lines().AddElement(std::move(e));
  lt.Lines().ComputeLength();
}

void TdwgLType::Resolve() {
  TdwgObject::Resolve();
  auto& elements = M().Lines().Elements();
  for (size_t i = 0; i < elements.size() && i < styles_.size(); ++i)
    if (TsgDXFEntity* s = Lookup(styles_[i], TdwgRole::TextStyle)) elements[i].Style = static_cast<TsgDXFStyle*>(s);
}

// ---- viewport entry

void TdwgVPort::ReadData() {
  ReadTableEntryCommon();
  TsgDXFVport& v = M();
  TdwgBitPos& p = S.Main;
  v.SetName(UpperName(entryName_));
  v.SetFlags(entryFlags_);
  v.ViewHeight = R.ReadBD(p);
  const double width = R.ReadBD(p);
  v.ViewAspectRatio = v.ViewHeight != 0 ? width / v.ViewHeight : width;
  v.ViewCenterPoint = R.Read2RD(p);
  v.ViewTarget = R.Read3BD(p);
  v.SetViewDirection(R.Read3BD(p));
  v.ViewTwistAngle = R.ReadBD(p) * kRadToDeg;
  R.SkipFields(p, {skBD, skBD, skBD, skB, skB, skB, skB});  // lens, clips, view mode
  if (R2000()) R.SkipFields(p, {skRC});                     // render mode
  if (R2007()) {
    R.SkipFields(p, {skB, skRC, skBD, skBD});  // lighting, brightness, contrast
    S.ReadCMC();                               // ambient colour
  }
  R.SkipFields(p, {sk2RD, sk2RD, skB});  // corners, UCS follow
  v.CircleZoomPercent = R.ReadBS(p);
  R.SkipFields(p, {skB, skB, skB, skB, sk2RD, skB, skB, skBS, skBD, sk2RD, sk2RD});  // grid and snap
  if (R2000()) {
    R.SkipFields(p, {skB});
    v.UCSVP = R.ReadB(p) != 0;
    v.UCSOrigin = R.Read3BD(p);
    v.UCSXDir = R.Read3BD(p);
    v.UCSYDir = R.Read3BD(p);
    R.SkipFields(p, {skBD, skBS});
    if (R2007()) R.SkipFields(p, {skBS, skBS});
  }
  ReadEntryHandles();
}

void TdwgVPort::Resolve() {
  TdwgObject::Resolve();
  if (SameName(M().GetName(), "*ACTIVE")) Db.NoteActiveVPort(frame_.Handle);
}

// ---- application

TsgDXFEntity* TdwgAppID::FallbackOwner() { return Conv().AddTable("APPID"); }

void TdwgAppID::ReadData() {
  ReadTableEntryCommon();
  M().SetName(entryName_);
  M().SetFlags(entryFlags_);
  R.SkipFields(S.Main, {skRC});
  ReadEntryHandles();
}

// ---- dimension style

void TdwgDimStyle::ReadData() {
  ReadTableEntryCommon();
  TsgDXFDimensionStyle& d = M();
  d.SetName(entryName_);
  d.SetFlags(entryFlags_);
  // The current style starts from the header's dimension values.
  if (frame_.Handle == Db.Handles().CurrentDimStyle) d.DimProps = Conv().HeadVarStruct.DimProps;
  if (R2000()) ReadFields2000();
  else ReadFields13();
  R.ReadB(S.Main);  // not kept
  const THandle h = frame_.Handle;
  ReadEntryHandles();
  textStyle_ = S.ReadHandle(h);
  if (R2000())
    for (THandle& a : arrows_) a = S.ReadHandle(h);
}

namespace {
double DimLineWeight(std::int32_t v) { return v > 0 ? v * 0.01 : static_cast<double>(v); }
}  // namespace

void TdwgDimStyle::ReadFields2000() {
  TdwgBitPos& p = S.Main;
  TsgDimStyle& d = M().DimProps;
  d.DimPost = S.ReadText();
  d.DimAPost = S.ReadText();
  d.DimScale = R.ReadBD(p);
  d.DimAsz = R.ReadBD(p);
  d.DimExo = R.ReadBD(p);
  R.SkipFields(p, {skBD});  // DIMDLI
  d.DimExe = R.ReadBD(p);
  R.SkipFields(p, {skBD, skBD, skBD, skBD});  // DIMRND, DIMDLE, DIMTP, DIMTM
  if (R2007()) {
    R.SkipFields(p, {skBD, skBD, skBS});  // DIMFXL, DIMJOGANG, DIMTFILL
    S.ReadCMC();                          // DIMTFILLCLR
  }
  R.SkipFields(p, {skB, skB});  // DIMTOL, DIMLIM
  d.DimTih = R.ReadB(p) != 0;
  d.DimToh = R.ReadB(p) != 0;
  d.DimSE1 = R.ReadB(p) != 0;
  d.DimSE2 = R.ReadB(p) != 0;
  d.DimTad = R.ReadBS(p);
  R.SkipFields(p, {skBS, skBS});  // DIMZIN, DIMAZIN
  if (R2007()) R.SkipFields(p, {skBS});  // DIMARCSYM
  d.DimTxt = R.ReadBD(p);
  d.DimCen = R.ReadBD(p);
  R.SkipFields(p, {skBD});  // DIMTSZ
  d.DimAltF = R.ReadBD(p);
  d.DimLFac = R.ReadBD(p);
  R.SkipFields(p, {skBD, skBD});  // DIMTVP, DIMTFAC
  d.DimGap = R.ReadBD(p);
  R.SkipFields(p, {skBD});  // DIMALTRND
  d.DimAlt = R.ReadB(p) != 0;
  R.SkipFields(p, {skBS, skB});  // DIMALTD, DIMTOFL
  d.DimSah = R.ReadB(p) != 0;
  d.DimTix = R.ReadB(p);
  R.SkipFields(p, {skB});  // DIMSOXD
  d.DimClrD = S.ReadCMC();
  d.DimClrE = S.ReadCMC();
  d.DimClrT = S.ReadCMC();
  R.SkipFields(p, {skBS});  // DIMADEC
  d.DimDec = R.ReadBS(p);
  R.SkipFields(p, {skBS, skBS, skBS, skBS, skBS, skBS, skBS, skBS, skBS});
  d.DimSD1 = R.ReadB(p) != 0;
  d.DimSD2 = R.ReadB(p) != 0;
  R.SkipFields(p, {skBS, skBS, skBS, skBS, skB, skBS});
  if (R2007()) R.SkipFields(p, {skB});  // DIMFXLON
  d.DimLwD = DimLineWeight(R.ReadBS(p));
  d.DimLwE = DimLineWeight(R.ReadBS(p));
}

void TdwgDimStyle::ReadFields13() {
  TdwgBitPos& p = S.Main;
  TsgDimStyle& d = M().DimProps;
  R.SkipFields(p, {skB, skB});  // DIMTOL, DIMLIM
  d.DimTih = R.ReadB(p) != 0;
  d.DimToh = R.ReadB(p) != 0;
  d.DimSE1 = R.ReadB(p) != 0;
  d.DimSE2 = R.ReadB(p) != 0;
  d.DimAlt = R.ReadB(p) != 0;
  R.SkipFields(p, {skB});  // DIMTOFL
  d.DimSah = R.ReadB(p) != 0;
  d.DimTix = R.ReadB(p);
  R.SkipFields(p, {skB, skRC, skRC});  // DIMSOXD, DIMALTD, DIMZIN
  d.DimSD1 = R.ReadB(p) != 0;
  d.DimSD2 = R.ReadB(p) != 0;
  R.SkipFields(p, {skRC, skRC, skRC, skB, skRC, skRC, skRC});
  d.DimTad = R.ReadRC(p);
  R.SkipFields(p, {skBS, skBS});  // DIMUNIT, DIMAUNIT
  d.DimDec = R.ReadBS(p);
  R.SkipFields(p, {skBS, skBS, skBS});  // DIMTDEC, DIMALTU, DIMALTTD
  d.DimScale = R.ReadBD(p);
  d.DimAsz = R.ReadBD(p);
  d.DimExo = R.ReadBD(p);
  R.SkipFields(p, {skBD});  // DIMDLI
  d.DimExe = R.ReadBD(p);
  R.SkipFields(p, {skBD, skBD, skBD, skBD});
  d.DimTxt = R.ReadBD(p);
  d.DimCen = R.ReadBD(p);
  R.SkipFields(p, {skBD});  // DIMTSZ
  d.DimAltF = R.ReadBD(p);
  d.DimLFac = R.ReadBD(p);
  R.SkipFields(p, {skBD, skBD});  // DIMTVP, DIMTFAC
  d.DimGap = R.ReadBD(p);
  d.DimPost = S.ReadText();
  d.DimAPost = S.ReadText();
  for (std::string& name : arrowNames_) name = S.ReadText();
  d.DimClrD = S.ReadCMC();
  d.DimClrE = S.ReadCMC();
  d.DimClrT = S.ReadCMC();
}

void TdwgDimStyle::Resolve() {
  TdwgObject::Resolve();
  TsgDXFDimensionStyle& d = M();
  const THandle styleHandle = textStyle_ != 0 ? textStyle_ : Db.Handles().DimTextStyle;
  TsgDXFEntity* style = Lookup(styleHandle, TdwgRole::TextStyle);
  if (!style)
    if (TsgDXFGroup* styles = Conv().Sections(msTextStyles))
      style = styles->FindEntityByName(Conv().HeadVarStruct.TextStyle);
  if (style) d.SetTextStyle(static_cast<TsgDXFStyle*>(style));
  if (R2000()) {
    static constexpr int kSlots[4] = {TsgDXFDimensionStyle::asLdrBlk, TsgDXFDimensionStyle::asBlk,
                                      TsgDXFDimensionStyle::asBlk1, TsgDXFDimensionStyle::asBlk2};
    for (size_t i = 0; i < arrows_.size(); ++i)
      if (TsgDXFEntity* r = Lookup(arrows_[i], TdwgRole::BlockRecord))
        d.SetArrowBlock(kSlots[i], &static_cast<TsgDXFBlockRecord*>(r)->Block());
    return;
  }
  const bool current = frame_.Handle == Db.Handles().CurrentDimStyle;
  const TsgDimStyle& header = Conv().HeadVarStruct.DimProps;
  static constexpr int kSlots[3] = {TsgDXFDimensionStyle::asBlk, TsgDXFDimensionStyle::asBlk1,
                                    TsgDXFDimensionStyle::asBlk2};
  const std::uint8_t headerKinds[3] = {header.DimBlk, header.DimBlk1, header.DimBlk2};
  for (size_t i = 0; i < 3; ++i) {
    const std::string& name = arrowNames_[i];
    if (name.empty()) {
      if (current) d.ArrowCode(kSlots[i]) = headerKinds[i];
      continue;
    }
    d.ArrowCode(kSlots[i]) = ArrowTypeFromName(name, datUserArrow);
    if (TsgDXFBlock* block = Conv().FindBlock(name)) d.SetArrowBlock(kSlots[i], block);
  }
}

}  // namespace kestrane
