// The decoders of the DWG non-graphical objects and where each is placed.
#include "dwg/objects/object_decoders.h"

#include <algorithm>
#include <numbers>

#include "dwg/dwg_error.h"
#include "dwg/dwg_reader.h"
#include "dwg/objects/object_database.h"
#include "model/tables/block.h"

namespace kestrane {

namespace {

// Decodes the non-graphical objects of a DWG drawing into model items and links them to their
// owners and to each other. Each ReadData takes the object's fields in their stored order and then
// its handles, which are kept as plain numbers. GetOwner picks the collection that receives the
// item, with FallbackOwner for objects whose owner is no container. Resolve later turns the kept
// handles into pointers through the database. Every read moves a shared stream position, so fields
// that are not wanted must still be stepped over, and reads must not be reordered.
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
// Passed to CheckedCount as the least size of one item. A DWG handle takes at least one byte,
// which holds its code and its length.
constexpr std::uint64_t kMinHandleBits = 8;
constexpr int kImageDefKind = 55;

// A null pointer gives false as well, so callers need no check of their own for an owner that was
// not found.
bool IsContainer(const TsgDXFEntity* e) { return dynamic_cast<const TsgDXFTable*>(e) != nullptr; }

}  // namespace

// Looks the name up first, so repeated calls for one name share a dictionary. Returns null when
// the objects section cannot be made or refuses the new entry, so callers must allow for that.
TsgDXFEntity* DwgObjectsDictionary(TsgDXFConverter& conv, std::string_view name) {
  TsgDXFGroup* objects = conv.Sections(msObjects);
  if (!objects) objects = conv.AddStandardTable(msObjects);
  if (!objects) return nullptr;
  if (TsgDXFEntity* d = objects->FindEntityByName(name)) return d;
  auto fresh = std::make_unique<TsgDXFDictionary>();
  fresh->SetName(name);
  fresh->SetConverter(&conv);
  // The plain pointer is taken before the move below empties the unique_ptr. The handle is
  // registered only once the section has accepted the dictionary.
  TsgDXFEntity* raw = fresh.get();
  if (objects->AddEntity(std::move(fresh)) < 0) return nullptr;
  raw->RegisterHandle(conv);
  return raw;
}

// ---- objects of dictionaries

void TdwgDictionaryObject::ReadOwnerHandles() {
  // Handles lie one after another: the owner first, then the reactors and the extended dictionary.
  // A decoder with handles of its own after these must call this first, or it would take the owner
  // for one of them.
  ownerHandle_ = S.ReadHandle(frame_.Handle);
  ReadReactorHandles(reactorCount_, xdicPresent_);
}

// An owner that was found but cannot hold entries is treated like a missing one, and the virtual
// FallbackOwner lets each kind of object name its own collection.
TsgDXFEntity* TdwgDictionaryObject::GetOwner() {
  TsgDXFEntity* owner = TdwgObject::GetOwner();
  return IsContainer(owner) ? owner : FallbackOwner();
}

TsgDXFEntity* TdwgDictionaryObject::FallbackOwner() { return Conv().Sections(msObjects); }

// ---- dictionary

void TdwgDictionary::ReadData() {
  ReadObjectCommon();
  TdwgBitPos& p = S.Main;
  TsgDXFDictionary& d = M();
  const std::int32_t n = R.ReadBL(p);
  if (Version() == acR14) R.SkipFields(p, {skRC});
  if (R2000()) {
    d.CloningFlag = R.ReadBS(p);
    d.HardOwner = R.ReadRC(p) != 0;
    if (d.CloningFlag == 256) R.SkipFields(p, {skRC});
  }
  // The count is checked before it sizes the two reserves, so that the number in the file is not
  // used for memory as it stands.
  const std::uint32_t count = CheckedCount(n, kMinHandleBits, "dictionary entries");
  keys_.reserve(count);
  // All the keys come first and all the handles follow after the owner handles, so a key and its
  // object are paired by index alone.
  for (std::uint32_t i = 0; i < count; ++i) keys_.push_back(S.ReadText());
  ReadOwnerHandles();
  entries_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) entries_.push_back(S.ReadHandle(frame_.Handle));

  // The root dictionary records which handle belongs to which name. The lookups by name, such as
  // that of "ACAD_LAYOUT" below, depend on this having been read before.
  if (frame_.Handle == Db.Handles().NamedObjectsDictionary)
    for (std::uint32_t i = 0; i < count; ++i) Db.NoteNamedObject(keys_[i], entries_[i]);
  const std::string_view name = Db.NamedObjectName(frame_.Handle);
  d.SetName(!name.empty() ? name : "DICTIONARY");
}

// Dictionaries of block records, layouts and layers (extension dictionaries)
// and those without an owner go to the objects section.
TsgDXFEntity* TdwgDictionary::GetOwner() {
  TsgDXFConverter& conv = Conv();
  const TdwgHeaderHandles& h = Db.Handles();
  // Decided from the handles alone, before any owner is looked up. The test against 0 keeps a
  // dictionary without an owner from matching a name or control whose handle is 0 too.
  if (ownerHandle_ != 0 && (ownerHandle_ == Db.NamedObjectHandle("ACAD_LAYOUT") || ownerHandle_ == h.LayerControl))
    return conv.Sections(msObjects);
  TsgDXFEntity* owner = ownerHandle_ ? Db.ObjectByHandle(ownerHandle_) : nullptr;
  // The first reactor stands in for an owner that is absent or cannot be found.
  if (!owner && firstReactor_) owner = Db.ObjectByHandle(firstReactor_);
  if (!IsContainer(owner) || dynamic_cast<TsgDXFLayout*>(owner) || dynamic_cast<TsgDXFLayer*>(owner))
    return conv.Sections(msObjects);
  return owner;
}

// Entries are decoded in order; those the dictionary holds take its keys as
// names, except layouts, which have names of their own.
void TdwgDictionary::Resolve() {
  TdwgObject::Resolve();
  const bool layouts = frame_.Handle == Db.NamedObjectHandle("ACAD_LAYOUT");
  TsgDXFDictionary& d = M();
  for (size_t i = 0; i < entries_.size() && !Db.Failed(); ++i) {
    TsgDXFEntity* item = Db.ObjectByHandle(entries_[i]);
    // An item that went to another owner keeps its name, since this dictionary's key need not suit
    // the collection it is in.
    if (item && !layouts && item->Owner() == &d) item->SetName(keys_[i]);
  }
}

void TdwgDictionaryVar::ReadData() {
  ReadObjectCommon();
  R.SkipFields(S.Main, {skRC});
  M().DictValue = S.ReadText();
  ReadOwnerHandles();
}

// ---- plot settings and layouts

void ReadDwgPlotSettings(const TdwgBitReader& r, TdwgStreams& s, TsgPlotSettingsData& d) {
  TdwgBitPos& p = s.Main;
  const TsgCADFileVersion v = s.Version();
  d.PageSetupName = s.ReadText();
  d.PrinterName = s.ReadText();
  d.PlotLayoutFlags = static_cast<std::int16_t>(r.ReadBS(p));
  d.UnprintableMarginLeft = r.ReadBD(p);
  d.UnprintableMarginBottom = r.ReadBD(p);
  d.UnprintableMarginRight = r.ReadBD(p);
  d.UnprintableMarginTop = r.ReadBD(p);
  d.PlotPaperWidth = r.ReadBD(p);
  d.PlotPaperHeight = r.ReadBD(p);
  d.PaperSize = s.ReadText();
  const TFPoint origin = r.Read2BD(p);
  d.PlotOriginX = origin.X;
  d.PlotOriginY = origin.Y;
  d.PaperUnits = static_cast<std::uint8_t>(r.ReadBS(p));
  const std::int32_t rotation = r.ReadBS(p);
  // The range is tested on the full value before narrowing: 257 would become 1 as a byte, but here
  // it gives 0.
  d.PlotRotation = static_cast<std::uint8_t>(rotation >= 0 && rotation <= 3 ? rotation : 0);
  d.PlotType = static_cast<std::uint8_t>(r.ReadBS(p));
  // Separate declarators are read from left to right. As arguments of one call the two reads could
  // run in either order and swap the corners.
  const TFPoint lo = r.Read2BD(p), hi = r.Read2BD(p);
  d.PlotWindowLowerLeftX = lo.X;
  d.PlotWindowLowerLeftY = lo.Y;
  d.PlotWindowUpperRightX = hi.X;
  d.PlotWindowUpperRightY = hi.Y;
  if (v < acR2004) d.PlotViewName = s.ReadText();
  d.NumeratorOfCustomPrintScale = r.ReadBD(p);
  d.DenominatorOfCustomPrintScale = r.ReadBD(p);
  d.CurrentStyleSheet = s.ReadText();
  d.StandardScaleType = static_cast<std::uint8_t>(r.ReadBS(p));
  d.ScaleFactor = r.ReadBD(p);
  const TFPoint image = r.Read2BD(p);
  d.PaperImageOriginX = image.X;
  d.PaperImageOriginY = image.Y;
  if (v >= acR2004) {
    d.ShadePlotMode = r.ReadBS(p);
    d.ShadePlotResolutionLevel = r.ReadBS(p);
    d.ShadePlotCustomDPI = r.ReadBS(p);
  }
}

void TdwgPlotSettings::ReadData() {
  ReadObjectCommon();
  ReadDwgPlotSettings(R, S, M().Data());
  ReadOwnerHandles();
}

// Settings without a usable owner are gathered in one named dictionary, which is made on first
// need.
TsgDXFEntity* TdwgPlotSettings::FallbackOwner() { return DwgObjectsDictionary(Conv(), "PLOTSETTINGS"); }

void TdwgLayout::ReadData() {
  ReadObjectCommon();
  TsgDXFLayout& l = M();
  TdwgBitPos& p = S.Main;
  ReadDwgPlotSettings(R, S, l.PlotSettings().Data());
  l.SetName(S.ReadText());
  l.TabOrder = R.ReadBS(p);
  R.SkipFields(p, {skBS});  // flags
  l.UCSOrigin = R.Read3BD(p);
  R.SkipFields(p, {sk2RD, sk2RD, sk3BD});  // limits, insertion base
  l.UCSXDir = R.Read3BD(p);
  l.UCSYDir = R.Read3BD(p);
  R.SkipFields(p, {skBD, skBS, sk3BD, sk3BD});  // elevation, orthographic type, extents
  std::uint32_t viewports = 0;
  // The count is among the fields, but the handles it counts come last of all. Before 2004 it
  // stays 0 and the loop at the end reads nothing.
  if (R2004()) viewports = CheckedCount(R.ReadBL(p), kMinHandleBits, "layout viewports");
  const THandle h = frame_.Handle;
  ReadOwnerHandles();
  // The handles that are dropped here must still be read, since the next one starts where the last
  // ended. Without these reads record_ would receive the plot view or the visual style.
  if (R2004()) S.ReadHandle(h);  // plot view
  if (R2007()) S.ReadHandle(h);  // visual style
  record_ = S.ReadHandle(h);
  lastViewport_ = S.ReadHandle(h);
  S.ReadHandle(h);  // base UCS
  S.ReadHandle(h);  // named UCS
  viewports_.reserve(viewports);
  for (std::uint32_t i = 0; i < viewports; ++i) viewports_.push_back(S.ReadHandle(h));
}

TsgDXFEntity* TdwgLayout::FallbackOwner() { return Conv().Sections(msLayouts); }

void TdwgLayout::Resolve() {
  TdwgObject::Resolve();
  TsgDXFBlock* block = nullptr;
  // The two space records are matched by handle and take their blocks from the database; any other
  // record is looked up by its role. A record_ of 0 matches neither space.
  if (record_ != 0 && record_ == Db.SpaceRecord(true)) {
    block = Db.SpaceBlock(true);
  } else if (record_ != 0 && record_ == Db.SpaceRecord(false)) {
    block = Db.SpaceBlock(false);
    // Of the two spaces, only this one passes its last viewport on as the active one.
    if (lastViewport_ != 0) Db.NoteActiveVPort(lastViewport_);
  } else if (TsgDXFEntity* r = Lookup(record_, TdwgRole::BlockRecord)) {
    block = &static_cast<TsgDXFBlockRecord*>(r)->Block();
  }
  if (block) M().SetBlock(block);
  // Done even when no block was found, as the list is filed under the record's handle. It is given
  // away here, so viewports_ must not be used afterwards.
  if (!viewports_.empty()) Db.NoteLayoutViewports(record_, std::move(viewports_));
}

// ---- multiline styles

void TdwgMLStyle::ReadData() {
  ReadObjectCommon();
  TsgMLineStyle& m = M();
  TdwgBitPos& p = S.Main;
  m.SetName(S.ReadText());
  m.Description = S.ReadText();
  // The file's bits 1 and 2, 32 and 64, 512 and 1024 stand for each other's
  // DXF bits.
  const std::int32_t f = R.ReadBS(p);
  // The six bits are cleared and each is then set from its partner, while the others pass
  // unchanged. Flags of 17 (16 and 1) become 18 (16 and 2); a pair with both bits set stays as it
  // is.
  std::int32_t flags = f & ~(1 | 2 | 32 | 64 | 512 | 1024);
  for (const auto& [a, b] : {std::pair{1, 2}, std::pair{32, 64}, std::pair{512, 1024}}) {
    if (f & a) flags |= b;
    if (f & b) flags |= a;
  }
  m.SetFlags(flags);
  m.Color = S.ReadCMC();
  m.StartAngle = R.ReadBD(p) * kRadToDeg;
  m.EndAngle = R.ReadBD(p) * kRadToDeg;
  // The count is a single byte, at most 255, so it is used without CheckedCount.
  const std::uint32_t n = R.ReadRC(p);
  m.Elements.reserve(n);
  lineTypes_.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    TsgMLineStyleElement& e = m.Elements.emplace_back();
    e.Offset = R.ReadBD(p);
    e.Color = S.ReadCMC();
    // The linetype by index before 2018, by a handle after the object's own
    // handles from 2018 on.
    if (Version() < acR2018) lineTypes_.push_back(R.ReadBS(p));
  }
  ReadOwnerHandles();
  // These handles follow the owner handles, so they need a second loop once the elements are
  // complete.
  if (Version() >= acR2018)
    for (std::uint32_t i = 0; i < n; ++i) lineTypeHandles_.push_back(S.ReadHandle(frame_.Handle));
}

TsgDXFEntity* TdwgMLStyle::FallbackOwner() {
  TsgDXFGroup* g = Conv().Sections(msMLineStyles);
  return g ? g : Conv().AddStandardTable(msMLineStyles);
}

// Linetype indices count the entries of the linetype control, which leave
// BYBLOCK and BYLAYER out: in the table, whose first three are BYBLOCK,
// BYLAYER and CONTINUOUS, index 0 is CONTINUOUS. 32766 is by block and 32767 by layer.
// A linetype handle that names no linetype is by layer.
void TdwgMLStyle::Resolve() {
  TdwgObject::Resolve();
  TsgDXFGroup* table = Conv().Sections(msLineTypes);
  auto& elements = M().Elements;
  // Only one of the two lists is filled, depending on the version, so the longer one gives the
  // number of linetypes that were read.
  for (size_t i = 0; i < elements.size() && i < std::max(lineTypes_.size(), lineTypeHandles_.size()); ++i) {
    TsgDXFEntity* lt = nullptr;
    if (i < lineTypeHandles_.size()) {
      lt = Lookup(lineTypeHandles_[i], TdwgRole::LineType);
    } else {
      const std::int32_t index = lineTypes_[i];
      if (index == 32766) lt = Db.StandardLineType(0);
      else if (table && index >= 0 && index + 2 < table->Count()) lt = table->Items(index + 2);
    }
    if (!lt) lt = Db.StandardLineType(1);
    elements[i].LineType = static_cast<TsgDXFLineType*>(lt);
    if (lt) elements[i].LineTypeName = std::string(lt->GetName());
  }
}

// ---- image definitions and display variables

void TdwgImageDef::ReadData() {
  ReadObjectCommon();
  TsgDXFImageDef& d = M();
  TdwgBitPos& p = S.Main;
  const std::int32_t version = R.ReadBL(p);
  d.ClassVersion = version;
  // DWG class numbers start at 500, so a larger first value is looked up as a class and not taken
  // for a version. Only a match with the image definition kind selects the tagged form.
  if (version > 499 && Db.Classes().Kind(version) == kImageDefKind) {
    // A tagged form: codes and values until a code of 0.
    R.Advance(p, 103);
    // A BS takes at least two bits, so the loop ends when not even the shortest code fits before
    // the object's end.
    while (p + 2 <= frame_.End) {
      const std::int32_t code = R.ReadBS(p);
      if (code == 0) break;
      switch (code) {
        case 1: d.FileName = S.ReadText(); break;
        case 10: case 11: R.SkipFields(p, {sk3BD}); break;
        case 90: R.SkipFields(p, {skBL}); break;
        case 100: S.ReadText(); S.ReadText(); break;
        case 280: case 281: R.SkipFields(p, {skBS}); break;
        default: break;
      }
    }
    return;
  }
  const TFPoint size = R.Read2RD(p);
  d.Size = {size.X, size.Y};
  d.FileName = S.ReadText();
  d.Loaded = R.ReadB(p) != 0;
  d.ResolutionUnits = R.ReadRC(p);
  const TFPoint pixel = R.Read2RD(p);
  d.PixelSize = {pixel.X, pixel.Y};
  ReadOwnerHandles();
}

// The section is made on first need, so a drawing without image definitions does not get an empty
// one from here.
TsgDXFEntity* TdwgImageDef::FallbackOwner() {
  TsgDXFGroup* g = Conv().Sections(msImageDefs);
  return g ? g : Conv().AddStandardTable(msImageDefs);
}

void TdwgRasterVariables::ReadData() {
  ReadObjectCommon();
  TsgCADRasterVariables& v = M();
  TdwgBitPos& p = S.Main;
  v.ClassVersion = R.ReadBL(p);
  // Only a stored 1 turns these settings on; any other value counts as 0. The wipeout setting
  // below differs, as there every value but 0 counts as on.
  v.DisplayFrame = R.ReadBS(p) == 1 ? 1 : 0;
  v.DisplayQuality = R.ReadBS(p) == 1 ? 1 : 0;
  v.Units = static_cast<std::uint8_t>(R.ReadBS(p));
  ReadOwnerHandles();
}

void TdwgWipeoutVar::ReadData() {
  ReadObjectCommon();
  M().DisplayFrame = R.ReadBL(S.Main) != 0 ? 1 : 0;
  ReadOwnerHandles();
}

// A colour of a colour book, with the book's name as DXF files give it ("BOOK$COLOR").
void TdwgDbColor::ReadData() {
  ReadObjectCommon();
  TdwgColorNames names;
  TsgColorCAD color = S.ReadCMC(&names);
  // Without a book the colour's name stands alone, with no "$" before it. When both names are
  // empty the colour keeps what ReadCMC gave it.
  if (!names.BookName.empty() || !names.Name.empty())
    color.ColorBook = InternColorBookName(names.BookName.empty() ? names.Name : names.BookName + "$" + names.Name);
  M().SetColorCAD(color);
  ReadOwnerHandles();
}

// ---- sort-entities tables

void TdwgSortEntsTable::ReadData() {
  ReadObjectCommon();
  TsgDXFSortEntsTable& t = M();
  const std::uint32_t n = CheckedCount(R.ReadBL(S.Main), kMinHandleBits, "sort pairs");
  const THandle h = frame_.Handle;
  // Before 2007 all the sort handles come ahead of the owner handles and the entity handles follow
  // the block. From 2007 on the sort handles lie in the main data, so each pair is put together
  // from two positions that advance separately.
  if (!R2007()) {
    std::vector<THandle> sorts;
    sorts.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) sorts.push_back(S.ReadHandle(h));
    ReadOwnerHandles();
    block_ = S.ReadHandle(h);
    t.SortHandles = std::move(sorts);
    t.EntityHandles.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) t.EntityHandles.push_back(S.ReadHandle(h));
  } else {
    ReadOwnerHandles();
    block_ = S.ReadHandle(h);
    for (std::uint32_t i = 0; i < n; ++i) {
      // Ends the list early when at most four bits of handles remain, so there may be fewer pairs
      // than n. The first test keeps the subtraction from going below zero.
      if (frame_.End <= S.Hdl || frame_.End - S.Hdl <= 4) break;
      const THandle sort = R.ReadH(S.Main, h);
      t.AddPair(S.ReadHandle(h), sort);
    }
  }
  // The handle is stored here as well, so the table still names its block record if Resolve finds
  // no object for it.
  t.BlockRecordHandle = block_;
}

TsgDXFEntity* TdwgSortEntsTable::FallbackOwner() { return DwgObjectsDictionary(Conv(), "SORTENTS"); }

void TdwgSortEntsTable::Resolve() {
  TdwgObject::Resolve();
  if (TsgDXFEntity* r = Lookup(block_, TdwgRole::BlockRecord))
    M().SetBlockRecord(static_cast<TsgDXFBlockRecord*>(r));
}

// ---- table styles

// Colours of table styles: CMC from 2004; before, a BS index, where 0 in a
// 2000 file introduces the body of a CMC and values from 4096 are ENC flags.
TsgColorCAD TdwgAcadTableStyle::ReadStyleColor() {
  if (R2004()) return S.ReadCMC();
  TdwgBitPos& p = S.Main;
  const std::int32_t i = R.ReadBS(p);
  if (i == 0 && R2000()) {
    const std::uint32_t c = static_cast<std::uint32_t>(R.ReadBL(p));
    const std::uint8_t f = R.ReadRC(p);
    // Each of these bits announces a text, which is read only to reach the field behind it.
    if (f & 1) S.ReadText();
    if (f & 2) S.ReadText();
    // The top byte selects the kind of colour and the rest is its value: 0xC2FF8000 gives the true
    // colour 0xFF8000, and 0xC3000001 gives index 1.
    switch (c >> 24) {
      case 0xC1: return ColorFromIndex(clByBlock);
      case 0xC2: return ColorFromTrueColor(c & 0xFFFFFF);
      case 0xC3: return ColorFromIndex(static_cast<int>(c & 0xFFFFFF));
      default: return ColorFromIndex(clByLayer);
    }
  }
  if (i >= 0 && i < 4096) return ColorFromIndex(i);
  // Negative values come here too, and the mask keeps their low 16 bits: -32768 is passed on as
  // 0x8000.
  return R.ReadENC(p, static_cast<std::uint32_t>(i) & 0xFFFF);
}

void TdwgAcadTableStyle::ReadData() {
  if (R2010()) return;
  ReadObjectCommon();
  TsgDXFAcadTableStyle& t = M();
  TdwgBitPos& p = S.Main;
  t.Description = S.ReadText();
  t.FlowDirection = R.ReadBS(p);
  t.Flags = R.ReadBS(p);
  t.HorizontalCellMargin = R.ReadBD(p);
  t.VerticalCellMargin = R.ReadBD(p);
  t.TitleSuppressed = R.ReadB(p) != 0;
  t.HeaderSuppressed = R.ReadB(p) != 0;
  // The file's order of rows is data, title, header. The text style handles follow the same order,
  // so kRows in Resolve must match this list.
  for (const int row : {TsgDXFAcadTableStyle::kDataRow, TsgDXFAcadTableStyle::kTitleRow,
                        TsgDXFAcadTableStyle::kHeaderRow}) {
    TsgAcadTableCellStyle& c = t.CellStyle(row);
    c.TextHeight = R.ReadBD(p);
    c.Alignment = R.ReadBS(p);
    c.ContentColor = ReadStyleColor();
    c.FillColor = ReadStyleColor();
    c.FillOn = R.ReadB(p) != 0;
    for (TsgCellBorderParam& b : c.Borders) {
      const std::int32_t w = R.ReadBS(p);
      // Negative weights are kept as they are and others are scaled to hundredths: 25 becomes
      // 0.25, while -1 stays -1.
      b.LineWeight = w < 0 ? static_cast<double>(w) : w * 0.01;
      b.Visible = R.ReadB(p) != 0;
      b.Color = ReadStyleColor();
    }
    if (R2007()) R.SkipFields(p, {skBS, skBS});
  }
  ReadOwnerHandles();
  for (THandle& s : textStyles_) s = S.ReadHandle(frame_.Handle);
}

TsgDXFEntity* TdwgAcadTableStyle::FallbackOwner() {
  TsgDXFGroup* g = Conv().Sections(msTableStyles);
  return g ? g : Conv().AddStandardTable(msTableStyles);
}

void TdwgAcadTableStyle::Resolve() {
  TdwgObject::Resolve();
  static constexpr int kRows[3] = {TsgDXFAcadTableStyle::kDataRow, TsgDXFAcadTableStyle::kTitleRow,
                                   TsgDXFAcadTableStyle::kHeaderRow};
  for (int i = 0; i < 3; ++i)
    if (TsgDXFEntity* s = Lookup(textStyles_[i], TdwgRole::TextStyle))
      M().CellStyle(kRows[i]).TextStyle = static_cast<TsgDXFStyle*>(s);
}

}  // namespace kestrane
