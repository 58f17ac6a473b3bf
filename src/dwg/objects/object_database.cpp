// The objects of a DWG file decoded into the drawing database: framing, dispatch by the kind table, lookups, failures and the build of the drawing.
#include "dwg/objects/object_database.h"

#include <algorithm>
#include <map>
#include <string>
#include <type_traits>

#include "dwg/dwg_error.h"
#include "dwg/dwg_reader.h"
#include "dwg/objects/entity_decoders.h"
#include "dwg/objects/object_decoders.h"
#include "dwg/objects/newer_kind_decoders.h"
#include "dwg/objects/table_decoders.h"
#include "dwg/object_streams.h"
#include "model/core/section.h"
#include "model/objects/dictionary.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// Types read from the file that stand for something else.
constexpr int kProxyEntityType = 498;
constexpr int kProxyObjectType = 499;
constexpr int kImageType = 54, kImageDefType = 55;  // reached through classes only
constexpr int kProxyEntityKind = 83;
constexpr int kLastKind = 111;
constexpr int kAppIdKind = 67;
constexpr int kBlockRecordKind = 49;
constexpr int kBlockEntityKind = 4;

// Decodes one object with decoder D into a new model item of class M: the
// decoder lives on this frame of the stack while the object is read,
// resolved and placed.
template <class D, class M>
TdwgDecoded DecodeWith(TdwgDataBase& db, const TdwgFrame& f, bool spacesOnly) {
  static_assert(std::is_base_of_v<typename D::Model, M>, "the model class of a kind must suit its decoder");
  D d(db, f, std::make_unique<M>());
  ObjectMapEntry& e = db.Map()[f.Index];
  // The entry holds the item before anything is read, so that lookups made
  // while it is read or resolved (an owner that refers back) find it.
  e.Item = d.EntryOf(d.Item());
  e.Kind = static_cast<std::int16_t>(f.Kind);
  d.Read();
  d.Resolve();
  TsgDXFEntity* placed = d.Place(spacesOnly);
  e.Item = d.EntryOf(placed);
  return {e.Item, d.NextEntity(), true};
}

using TdwgDecodeFn = TdwgDecoded (*)(TdwgDataBase&, const TdwgFrame&, bool);

}  // namespace

class TdwgNoDecoder {};
class TdwgNotReadYet {};

namespace {

template <class D, class M>
constexpr TdwgDecodeFn DecoderOf() {
  if constexpr (std::is_same_v<D, TdwgNoDecoder> || std::is_same_v<D, TdwgNotReadYet>) return nullptr;
  else return &DecodeWith<D, M>;
}

// The decoder of each kind, its DXF name and whether its decoder is still to come, from the kind table.
struct TdwgKindRow {
  TdwgDecodeFn Decode = nullptr;
  std::string_view Name;
  bool NotReadYet = false;
};
const std::array<TdwgKindRow, kLastKind + 1>& KindRows() {
  static const std::array<TdwgKindRow, kLastKind + 1> rows = [] {
    std::array<TdwgKindRow, kLastKind + 1> r{};
#define X(kind, dxf, cls, decoder, model) \
  r[kind] = {DecoderOf<decoder, model>(), dxf, std::is_same_v<decoder, TdwgNotReadYet>};
#include "dwg/objects/object_kinds.def"
#undef X
    return r;
  }();
  return rows;
}

// The kinds whose objects are entities: the fixed entity types and the
// entity kinds classes reach.
bool IsEntityKind(int kind) {
  // Block and sequence ends and BLOCK entities stand for their owners.
  if (kind >= 1 && kind <= 47) return kind != 42 && kind != 4 && kind != 5 && kind != 6 && kind != 9;
  switch (kind) {
    case 54: case 74: case 77: case 78: case 83: case 84: case 85: case 87: case 88: return true;
    case 94: case 96: case 97: case 98: case 99: case 100: case 101: case 105: case 106: case 107:
    case 108: case 109: case 110: case 111: return true;
    default: return false;
  }
}

}  // namespace

TdwgDataBase::TdwgDataBase(TsgDXFConverter& conv, std::span<const std::uint8_t> image, TsgCADFileVersion version,
                           TdwgObjectMap& map, const TdwgClassTable& classes, const TdwgHeaderHandles& handles)
    : conv_(conv), image_(image), version_(version), map_(map), classes_(classes), handles_(handles), bits_(image) {}

bool TdwgDataBase::RoleAccepts(TdwgRole role, int kind) {
  switch (role) {
    case TdwgRole::Any: return true;
    case TdwgRole::Layer: return kind == 51;
    case TdwgRole::LineType: return kind == 57;
    case TdwgRole::TextStyle: return kind == 53;
    case TdwgRole::BlockRecord: return kind == 49;
    case TdwgRole::DimStyle: return kind == 69;
    case TdwgRole::MLineStyle: return kind == 73;
    case TdwgRole::ColorBook: return kind == 89;
    case TdwgRole::AppId: return kind == kAppIdKind;
  }
  return false;
}

TdwgFrame TdwgDataBase::Frame(size_t index) const {
  const ObjectMapEntry& e = map_[index];
  TdwgFrame f;
  f.Handle = e.Handle;
  f.Index = index;
  const std::uint64_t size = image_.size();
  if (e.Location < 0 || static_cast<std::uint64_t>(e.Location) >= size)
    throw EReadError("the object's location, byte " + std::to_string(e.Location) + ", lies outside the file (" +
                     std::to_string(size) + " bytes)");
  TdwgBitReader b = bits_;
  b.SetLimit(size * 8, "object map");
  std::uint64_t byte = static_cast<std::uint64_t>(e.Location);
  const std::int32_t s = b.ReadMS(byte);
  if (s < 0 || static_cast<std::uint64_t>(s) > size - byte)
    throw EReadError("the object's size of " + std::to_string(s) + " bytes at byte " + std::to_string(e.Location) +
                     " passes the end of the file (" + std::to_string(size) + " bytes)");
  f.DataStart = byte * 8;
  f.End = f.DataStart + 8 * static_cast<std::uint64_t>(s);
  b.SetLimit(f.End, "object data");
  TdwgBitPos p = f.DataStart;
  int type;
  std::uint64_t dataBits = 0;  // 2007 on: bits before the handle stream
  if (version_ >= acR2010) {
    // From 2010 the size counts the bytes behind the handle stream's size,
    // which follows it.
    std::uint64_t at = byte;
    b.SetLimit(size * 8, "object map");
    const std::uint64_t handleBits = b.ReadUMC(at);
    if (static_cast<std::uint64_t>(s) > size - at)
      throw EReadError("the object's size of " + std::to_string(s) + " bytes at byte " + std::to_string(e.Location) +
                       " passes the end of the file (" + std::to_string(size) + " bytes)");
    p = at * 8;
    f.DataStart = p;
    f.End = p + 8 * static_cast<std::uint64_t>(s);
    b.SetLimit(f.End, "object data");
    if (handleBits > f.End - p)
      throw EReadError("a handle stream of " + std::to_string(handleBits) + " bits larger than its object of " +
                       std::to_string(s) + " bytes");
    dataBits = f.End - p - handleBits;
    type = b.ReadOT(p);
  } else {
    type = b.ReadBS(p);
    if (version_ == acR2007) {
      dataBits = static_cast<std::uint32_t>(b.ReadRL(p));
      if (dataBits > f.End - f.DataStart)
        throw EReadError("a data size of " + std::to_string(dataBits) + " bits larger than its object of " +
                         std::to_string(s) + " bytes");
    }
  }
  if (version_ >= acR2007) {
    TdwgStreams st(b, version_, conv_.HeadVarStruct.CodePage, p);
    st.Locate(f.DataStart, dataBits);
    f.Str = st.Str;
    f.StrEnd = st.StrEnd;
    f.Hdl = st.Hdl;
    // Proxies of 2007 files may name their class in the string stream.
    if (version_ == acR2007 && (type == kProxyEntityType || type == kProxyObjectType)) {
      TdwgBitPos q = f.Str;
      b.ReadTU(q, conv_.HeadVarStruct.CodePage);
      const int number = classes_.NumberOfName(b.ReadTU(q, conv_.HeadVarStruct.CodePage));
      if (number >= 0) type = number;
    }
  }
  if (version_ == acR2000 || version_ == acR2004) f.DataBits = static_cast<std::uint32_t>(b.ReadRL(p));
  f.Main = p;

  // Kind of the type.
  int kind = type;
  if (type == kImageType || type == kImageDefType) kind = -1;
  else if (type >= kDwgFirstClassNumber) {
    const TdwgKind k = classes_.Kind(type);
    kind = k != dkNone ? static_cast<int>(k) : type;
  } else if (type == kProxyEntityType) {
    kind = kProxyEntityKind;
  }
  if (kind > kLastKind) kind = -1;
  f.Kind = kind;
  return f;
}

void TdwgDataBase::Visit(ObjectMapEntry& e) {
  if (e.Visits++ == 0) {
    ++visited_;
    if (OnProgress) OnProgress(1, visited_, map_.Count());
  }
}

TdwgDecoded TdwgDataBase::DecodeObject(size_t index, bool spacesOnly) {
  ObjectMapEntry& e = map_[index];
  if (e.Visits) return {e.Item, 0, false};
  if (depth_ >= kMaxDepth) {
    Visit(e);
    RecordFailure(e.Handle, TdwgFailure::ReadError,
                  "objects nested deeper than " + std::to_string(kMaxDepth) + " through their owners and children");
    return {};
  }
  TdwgFrame f;
  try {
    f = Frame(index);
  } catch (const EReadError& x) {
    Visit(e);
    RecordFailure(e.Handle, TdwgFailure::ReadError, x.what());
    return {};
  }
  const TdwgDecodeFn decode = f.Kind >= 0 ? KindRows()[static_cast<size_t>(f.Kind)].Decode : nullptr;
  if (!decode) {
    Visit(e);
    if (f.Kind >= 0) ++skippedByKind_[static_cast<size_t>(f.Kind)];
    return {};
  }
  Visit(e);
  ++decodedByKind_[static_cast<size_t>(f.Kind)];
  struct DepthGuard {
    int& d;
    explicit DepthGuard(int& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
  } guard(depth_);
  return decode(*this, f, spacesOnly);
}

void TdwgDataBase::DecodeInto(TdwgObject& decoder, size_t index) {
  ObjectMapEntry& e = map_[index];
  e.Item = decoder.Item();
  e.Kind = static_cast<std::int16_t>(decoder.Kind());
  Visit(e);
  decoder.Read();
}

TsgDXFEntity* TdwgDataBase::ObjectByIndex(size_t index) {
  const ObjectMapEntry& e = map_[index];
  if (e.Visits) return e.Item;
  return DecodeObject(index, false).Item;
}

TsgDXFEntity* TdwgDataBase::ObjectByHandle(THandle h, TdwgRole role) {
  if (h == 0) return nullptr;
  // Entities of a drawing mostly share their layer and owner: the last entry
  // found for each role is tried before the search.
  TLastFound& last = lastFound_[static_cast<size_t>(role)];
  std::int64_t i;
  if (last.Handle == h) {
    i = last.Index;
  } else {
    i = map_.IndexOf(h);
    if (i < 0) return nullptr;
    last = {h, i};
  }
  TsgDXFEntity* item = ObjectByIndex(static_cast<size_t>(i));
  if (!item || role == TdwgRole::Any) return item;
  return RoleAccepts(role, map_[static_cast<size_t>(i)].Kind) ? item : nullptr;
}

void TdwgDataBase::Forget(const std::vector<THandle>& handles) {
  for (const THandle h : handles)
    if (const std::int64_t i = map_.IndexOf(h); i >= 0) map_[static_cast<size_t>(i)].Item = nullptr;
}

void TdwgDataBase::RecordFailure(THandle h, TdwgFailure kind, std::string_view detail) {
  if (failure_ != TdwgFailure::None) return;
  failure_ = kind;
  failedHandle_ = h;
  failureDetail_ = std::string(detail);
  conv_.Warnings.push_back("DWG object $" + HandleHex(h) + ": " + failureDetail_);
}

std::string TdwgDataBase::FirstErrorMessage() const {
  const char* cls = failure_ == TdwgFailure::DwgError ? "EdwgError"
                    : failure_ == TdwgFailure::Other  ? "EsgError"
                                                      : "EReadError";
  std::string m = cls;
  if (failedHandle_ != 0) m += ": Entity handle = $" + HandleHex(failedHandle_ & 0xFFFFFFFFu);
  return m + ".";
}

void TdwgDataBase::RaiseFirstError() {
  if (failure_ == TdwgFailure::None) return;
  const std::string message = FirstErrorMessage();
  conv_.Clear();
  switch (failure_) {
    case TdwgFailure::DwgError: throw EdwgError(message);
    case TdwgFailure::Other: throw EsgError(message);
    default: throw EReadError(message);
  }
}

// The blocks of the first two layouts; a drawing without them gets a block
// of that name in BLOCKS.
TsgDXFBlock* TdwgDataBase::SpaceBlock(bool paper) {
  TsgDXFBlock*& b = spaces_[paper ? 1 : 0];
  if (b) return b;
  if (TsgDXFLayout* layout = conv_.Layouts(paper ? 1 : 0)) b = layout->Block();
  if (b) return b;
  const std::string_view name = paper ? "*PAPER_SPACE" : "*MODEL_SPACE";
  b = conv_.FindBlock(name);
  if (b) return b;
  TsgDXFGroup* blocks = conv_.Sections(msBlocks);
  if (!blocks) blocks = conv_.AddStandardTable(msBlocks);
  if (!blocks) return nullptr;
  auto fresh = std::make_unique<TsgDXFBlock>();
  fresh->SetName(name);
  TsgDXFBlock* raw = fresh.get();
  if (blocks->AddEntity(std::move(fresh)) < 0) return nullptr;
  raw->SetConverter(&conv_);
  return b = raw;
}

TsgDXFLineType* TdwgDataBase::StandardLineType(int i) {
  static constexpr std::string_view kNames[3] = {"BYBLOCK", "BYLAYER", "CONTINUOUS"};
  TsgDXFLineType*& lt = lineTypes_[i];
  if (!lt) lt = conv_.ObtainLineType(kNames[i]);
  return lt;
}

// The application table is read with the other tables; the application of
// extended data is recognised before that by reading the name of its APPID
// object directly: own handle, extended data, common object data, name.
bool TdwgDataBase::IsAcadApplication(THandle app) {
  if (app == 0) return false;
  if (acadApp_ != 0) return app == acadApp_;
  if (std::find(otherApps_.begin(), otherApps_.end(), app) != otherApps_.end()) return false;
  bool acad = false;
  const std::int64_t i = map_.IndexOf(app);
  if (i >= 0) {
    try {
      const TdwgFrame f = Frame(static_cast<size_t>(i));
      if (f.Kind == kAppIdKind) {
        TdwgBitReader b = bits_;
        b.SetLimit(f.End, "object data");
        TdwgStreams s(b, version_, CodePage(), f.Main);
        s.Str = f.Str;
        TdwgBitPos& p = s.Main;
        b.ReadH(p, 0);
        for (std::int32_t n; (n = b.ReadBS(p)) > 0;) {
          b.ReadH(p, f.Handle);
          b.Advance(p, 8 * static_cast<std::uint64_t>(n));
        }
        if (version_ < acR2000) b.ReadRL(p);
        b.ReadBL(p);
        if (version_ >= acR2004) b.ReadB(p);
        if (version_ >= acR2013) b.ReadB(p);
        acad = SameName(s.ReadText(), "ACAD");
      }
    } catch (const EReadError&) {
      acad = false;  // a broken application record names no application
    }
  }
  if (acad) acadApp_ = app;
  else otherApps_.push_back(app);
  return acad;
}

// The tables first (their records are what entities refer to), then every
// object not yet reached through another, then the names the header gives
// by handle.
void TdwgDataBase::BuildDrawing() {
  if (map_.Count() == 0) return;
  if (OnProgress) OnProgress(0, 0, map_.Count());
  // A new database, that keeps the handle seed the header gave. Its layouts
  // (model and "Layout1") stand until the file's own are read.
  const bool loading = conv_.Loading();
  const THandle seed = conv_.MaxHandle();
  conv_.Clear();
  if (loading) conv_.SetLoading(true);
  conv_.SetMaxHandle(seed);
  conv_.AttachSections();
  spaces_[0] = spaces_[1] = nullptr;
  lineTypes_[0] = lineTypes_[1] = lineTypes_[2] = nullptr;
  lastFound_ = {};
  modelRecord_ = handles_.ModelSpaceBlockRecord;
  paperRecord_ = handles_.PaperSpaceBlockRecord;
  blockEntries_.clear();
  activeVPort_ = 0;
  namedObjects_.clear();
  layoutViewports_.clear();
  // The blocks of model and paper space are those of the database's first
  // two layouts until the file's layouts are in place.
  SpaceBlock(false);
  SpaceBlock(true);

  for (const THandle control : {handles_.AppIdControl, handles_.StyleControl, handles_.LineTypeControl,
                                handles_.LayerControl, handles_.BlockControl, handles_.DimStyleControl,
                                handles_.NamedObjectsDictionary})
    if (!Failed()) ObjectByHandle(control);

  // Before 2000 entities of blocks other than the two spaces are placed by
  // the chains of their blocks, not by this pass.
  const bool spacesOnly = version_ < acR2000;
  for (size_t i = 0; i < map_.Count() && !Failed(); ++i)
    if (!map_[i].Visits) DecodeObject(i, spacesOnly);

  if (!Failed()) {
    SetCurrentNames();
    MoveNamedDictionaries();
    ArrangeLayouts();
  }
  ReportEntitiesNotRead();
  if (OnProgress) OnProgress(2, visited_, map_.Count());
}

// Entities of kinds without a decoder, per DXF type name, in the words the
// DXF reader uses for the entities it skips.
void TdwgDataBase::ReportEntitiesNotRead() {
  std::map<std::string_view, std::pair<std::uint32_t, std::uint32_t>> counts;  // not read, not read yet
  for (size_t kind = 0; kind < skippedByKind_.size() && kind <= kLastKind; ++kind) {
    if (skippedByKind_[kind] == 0 || !IsEntityKind(static_cast<int>(kind))) continue;
    const TdwgKindRow& row = KindRows()[kind];
    const std::string_view name = row.Name.empty() ? std::string_view("UNKNOWN") : row.Name;
    (row.NotReadYet ? counts[name].second : counts[name].first) += skippedByKind_[kind];
  }
  for (const auto& [name, n] : counts) {
    if (n.first) conv_.Warnings.push_back(std::string(name) + " entities are not read: " + std::to_string(n.first));
    if (n.second)
      conv_.Warnings.push_back(std::string(name) + " entities are not read yet: " + std::to_string(n.second));
  }
  std::map<std::string_view, std::uint32_t> lost;
  for (size_t kind = 0; kind < notPlacedByKind_.size() && kind <= kLastKind; ++kind)
    if (notPlacedByKind_[kind] != 0 && IsEntityKind(static_cast<int>(kind)))
      lost[KindRows()[kind].Name] += notPlacedByKind_[kind];
  for (const auto& [name, n] : lost)
    conv_.Warnings.push_back(std::string(name) + " entities are not kept (no owner takes them): " + std::to_string(n));
}

// ---- what tables and objects note for each other

TsgDXFEntity* TdwgDataBase::OwnerByHandle(THandle h) {
  if (h == 0) return nullptr;
  TLastFound& last = lastFound_[static_cast<size_t>(TdwgRole::Any)];
  std::int64_t i = last.Handle == h ? last.Index : map_.IndexOf(h);
  if (i < 0) return nullptr;
  last = {h, i};
  TsgDXFEntity* item = ObjectByIndex(static_cast<size_t>(i));
  if (item && map_[static_cast<size_t>(i)].Kind == kBlockRecordKind)
    return &static_cast<TsgDXFBlockRecord*>(item)->Block();
  return item;
}

void TdwgDataBase::SetSpaceRecords(THandle model, THandle paper, const std::vector<THandle>& entries) {
  modelRecord_ = model;
  paperRecord_ = paper;
  blockEntries_ = entries;
}

std::int64_t TdwgDataBase::BlockControlPosition(THandle h) const {
  const auto it = std::find(blockEntries_.begin(), blockEntries_.end(), h);
  return it == blockEntries_.end() ? -1 : it - blockEntries_.begin();
}

void TdwgDataBase::DecodeBlockEntity(THandle h, TsgDXFBlock& block) {
  const std::int64_t i = map_.IndexOf(h);
  if (i < 0) return;
  ObjectMapEntry& e = map_[static_cast<size_t>(i)];
  if (e.Visits) return;
  TdwgFrame f;
  try {
    f = Frame(static_cast<size_t>(i));
  } catch (const EReadError& x) {
    Visit(e);
    RecordFailure(e.Handle, TdwgFailure::ReadError, x.what());
    return;
  }
  if (f.Kind != kBlockEntityKind) return;  // left to the final pass
  Visit(e);
  ++decodedByKind_[kBlockEntityKind];
  TdwgBlock d(*this, f, std::make_unique<TsgDXFBlock>());
  e.Item = &block;
  e.Kind = static_cast<std::int16_t>(f.Kind);
  d.Read();
  d.Resolve();
  block.SetHandle(f.Handle);
  if (TsgDXFLayer* layer = d.Item()->Layer()) block.SetLayer(layer);
}

void TdwgDataBase::TableInstalled(TsgDXFTable& table) {
  if (SameName(table.GetName(), "LTYPE")) ForgetStandardLineTypes();
  lastFound_ = {};
}

void TdwgDataBase::NoteNamedObject(std::string_view key, THandle h) {
  if (h != 0) namedObjects_.emplace_back(std::string(key), h);
}

THandle TdwgDataBase::NamedObjectHandle(std::string_view key) const {
  if (SameName(key, "ACAD_LAYOUT") && handles_.LayoutsDictionary != 0) return handles_.LayoutsDictionary;
  if (SameName(key, "ACAD_MLINESTYLE") && handles_.MLineStyleDictionary != 0) return handles_.MLineStyleDictionary;
  for (const auto& [name, h] : namedObjects_)
    if (name == key) return h;
  return 0;
}

std::string_view TdwgDataBase::NamedObjectName(THandle h) const {
  if (h == 0) return {};
  for (const std::string_view key : {"ACAD_LAYOUT", "ACAD_MLINESTYLE", "ACAD_IMAGE_DICT", "AcDbVariableDictionary"})
    if (NamedObjectHandle(key) == h) return key;
  return {};
}

void TdwgDataBase::NoteLayoutViewports(THandle record, std::vector<THandle> viewports) {
  layoutViewports_.emplace_back(record, std::move(viewports));
}

// The entries of the named-object dictionary that the database keeps as
// collections of its own go to the objects section under the collection's
// name, in place of the empty ones a new database has.
void TdwgDataBase::MoveNamedDictionaries() {
  TsgDXFGroup* objects = conv_.Sections(msObjects);
  if (!objects) return;
  TsgDXFEntity* nod = nullptr;
  for (int i = 0; i < objects->Count() && !nod; ++i)
    if (objects->Items(i)->Handle() == handles_.NamedObjectsDictionary && handles_.NamedObjectsDictionary != 0)
      nod = objects->Items(i);
  if (!nod) return;
  static constexpr std::pair<std::string_view, std::string_view> kMoves[] = {
      {"ACAD_LAYOUT", "LAYOUTS"},
      {"ACAD_IMAGE_DICT", "IMAGEDEFS"},
      {"ACAD_MLINESTYLE", "MLINESTYLES"},
      {"ACAD_TABLESTYLE", "TABLESTYLES"},
      {"ACAD_PLOTSETTINGS", "PLOTSETTINGS"},
      {"ACAD_IMAGE_VARS", "RASTERVARIABLES"},
      {"ACAD_WIPEOUT_VARS", "WIPEOUTVARIABLES"},
      {"AcDbVariableDictionary", "AcDbVariableDictionary"}};
  for (const auto& [key, name] : kMoves) {
    int at = -1;
    for (int i = 0; i < nod->Count() && at < 0; ++i)
      if (SameName(nod->Items(i)->GetName(), key)) at = i;
    if (at < 0) continue;
    std::unique_ptr<TsgDXFEntity> item = nod->DeleteEntity(at);
    for (int j = objects->Count() - 1; j >= 0; --j) {
      TsgDXFEntity* old = objects->Items(j);
      if (!SameName(old->GetName(), name)) continue;
      for (int k = 0; k < old->Count(); ++k)
        if (auto* layout = dynamic_cast<TsgDXFLayout*>(old->Items(k))) layout->SetBlock(nullptr);
      // Kept aside by the database: something may still point at it.
      conv_.KeepOrphan(objects->DeleteEntity(j));
    }
    item->SetName(name);
    objects->AddEntity(std::move(item));
  }
}

// The model layout first, the others by tab order; a space block without a
// layout gets one; layouts without entities go, with their blocks, except
// the blocks of model and paper space.
void TdwgDataBase::ArrangeLayouts() {
  TsgDXFDictionary* dict = conv_.LayoutsDictionary();
  if (!dict) dict = dynamic_cast<TsgDXFDictionary*>(conv_.AddStandardTable(msLayouts));
  if (!dict) return;
  TsgDXFBlock* model = spaces_[0];
  TsgDXFBlock* paper = spaces_[1];
  auto give = [&](TsgDXFBlock* block, std::string_view name) {
    if (!block || (block->Layout() && dict->IndexOfEntity(block->Layout()) >= 0)) return;
    auto layout = std::make_unique<TsgDXFLayout>();
    layout->SetName(name);
    layout->SetConverter(&conv_);
    TsgDXFLayout* raw = layout.get();
    if (dict->AddEntity(std::move(layout)) >= 0) raw->SetBlock(block);
  };
  give(model, "Model");
  give(paper, "Layout1");
  std::vector<std::unique_ptr<TsgDXFEntity>> layouts;
  while (dict->Count() > 0) layouts.push_back(dict->DeleteEntity(dict->Count() - 1));
  std::reverse(layouts.begin(), layouts.end());
  auto tab = [](const std::unique_ptr<TsgDXFEntity>& e) {
    const auto* l = dynamic_cast<const TsgDXFLayout*>(e.get());
    return l ? l->TabOrder : 0;
  };
  auto isModel = [&](const std::unique_ptr<TsgDXFEntity>& e) {
    const auto* l = dynamic_cast<const TsgDXFLayout*>(e.get());
    return l && model && l->BlockIfAny() == model;
  };
  const auto m = std::find_if(layouts.begin(), layouts.end(), isModel);
  if (m != layouts.end()) std::rotate(layouts.begin(), m, m + 1);
  const auto rest = layouts.begin() + (m != layouts.end() ? 1 : 0);
  std::stable_sort(rest, layouts.end(), [&](const auto& a, const auto& b) { return tab(a) < tab(b); });
  for (auto& l : layouts) dict->AddEntity(std::move(l));

  TsgDXFGroup* blocks = conv_.Sections(msBlocks);
  for (int i = dict->Count() - 1; i >= 1; --i) {
    auto* layout = dynamic_cast<TsgDXFLayout*>(dict->Items(i));
    if (!layout) continue;
    TsgDXFBlock* block = layout->BlockIfAny();
    if (block && block->Count() > 0) continue;
    layout->SetBlock(nullptr);
    dict->DeleteEntity(i);
    if (!block || i == 1 || block == model || block == paper || !blocks) continue;
    bool shared = false;
    for (int j = 0; j < dict->Count() && !shared; ++j)
      if (auto* other = dynamic_cast<TsgDXFLayout*>(dict->Items(j))) shared = other->BlockIfAny() == block;
    // Only layout blocks go: a layout may name any block record in a broken file.
    if (shared || !IsPaperSpaceBlockName(block->GetName())) continue;
    std::vector<THandle> gone = {block->BlockRecord().Handle(), block->Handle()};
    for (int k = 0; k < block->Count(); ++k) gone.push_back(block->Items(k)->Handle());
    Forget(gone);
    if (const int at = blocks->IndexOfEntity(block); at >= 0) blocks->DeleteEntity(at);
  }
}

// The current layer, linetype, text and dimension styles of the header are
// handles in the file; their records give the names.
void TdwgDataBase::SetCurrentNames() {
  TsgHeadVarStruct& h = conv_.HeadVarStruct;
  const std::pair<THandle, TdwgRole> kNames[] = {
      {handles_.CurrentLayer, TdwgRole::Layer},         {handles_.CurrentLineType, TdwgRole::LineType},
      {handles_.CurrentTextStyle, TdwgRole::TextStyle}, {handles_.CurrentDimStyle, TdwgRole::DimStyle},
      {handles_.DimTextStyle, TdwgRole::TextStyle}};
  std::string* const targets[] = {&h.CLayer, &h.CELType, &h.TextStyle, &h.DimStyle, &h.DIMTXSTY};
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (TsgDXFEntity* item = ObjectByHandle(kNames[i].first, kNames[i].second))
      if (!item->GetName().empty()) *targets[i] = std::string(item->GetName());
  // From 2000 the arrows of the header are blocks given by handle; a block
  // that is not found leaves the arrow not set (DIMBLK: the default arrow).
  if (version_ < acR2000) return;
  const std::pair<THandle, std::uint8_t*> kArrows[] = {{handles_.DimBlk, &h.DimProps.DimBlk},
                                                       {handles_.DimBlk1, &h.DimProps.DimBlk1},
                                                       {handles_.DimBlk2, &h.DimProps.DimBlk2},
                                                       {handles_.DimLdrBlk, &h.DimProps.DimLdrBlk}};
  for (const auto& [handle, target] : kArrows) {
    TsgDXFEntity* record = ObjectByHandle(handle, TdwgRole::BlockRecord);
    if (record) *target = ArrowTypeFromName(record->GetName(), datUserArrow);
    else *target = target == &h.DimProps.DimBlk ? static_cast<std::uint8_t>(datClosedFilled)
                                                 : static_cast<std::uint8_t>(datNotSet);
  }
}

}  // namespace kestrane
