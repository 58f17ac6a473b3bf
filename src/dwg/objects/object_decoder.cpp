// The decoders of DWG objects: own handle, extended data, the common data of objects and entities, handles and their resolution.
#include "dwg/objects/object_decoder.h"

#include <string>

#include "dwg/dwg_error.h"
#include "dwg/line_weights.h"
#include "dwg/objects/object_database.h"
#include "model/core/extended_data.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// The bits a handle reference takes at least: its code and counter byte.
constexpr std::uint64_t kMinHandleBits = 8;

}  // namespace

TdwgObject::TdwgObject(TdwgDataBase& db, const TdwgFrame& frame, std::unique_ptr<TsgDXFEntity> item)
    : Db(db), frame_(frame), R(db.Image()), S(R, db.Version(), db.CodePage(), frame.Main), item_(std::move(item)) {
  R.SetLimit(frame.End, "object data");
  S.Str = frame.Str;
  S.StrEnd = frame.StrEnd;
  S.Hdl = frame.Hdl;
}

TdwgObject::~TdwgObject() = default;

TsgDXFConverter& TdwgObject::Conv() const { return Db.Conv(); }

void TdwgObject::Read() {
  try {
    // The own handle repeats the map's; the map's is the one kept.
    R.ReadH(S.Main, 0);
    item_->SetHandle(frame_.Handle);
    ReadExtendedData();
    ReadData();
  } catch (const EReadError& e) {
    Db.RecordFailure(frame_.Handle, TdwgFailure::ReadError, e.what());
  } catch (const EdwgError& e) {
    Db.RecordFailure(frame_.Handle, TdwgFailure::DwgError, e.what());
  } catch (const std::exception& e) {
    Db.RecordFailure(frame_.Handle, TdwgFailure::Other, e.what());
  }
}

// Blocks of a BS size in bytes and an application handle, until a size of 0.
// Only the decoders that use extended data parse it; the others step over it.
void TdwgObject::ReadExtendedData() {
  TdwgBitPos& p = S.Main;
  for (;;) {
    const std::int32_t n = R.ReadBS(p);
    if (n == 0) return;
    if (n < 0) {
      Conv().Warnings.push_back("DWG object $" + HandleHex(frame_.Handle) + ": extended data of a negative size (" +
                                std::to_string(n) + "); the rest of its extended data is not read");
      return;
    }
    const THandle app = R.ReadH(p, frame_.Handle);
    const std::uint64_t bits = 8 * static_cast<std::uint64_t>(n);
    if (p > frame_.End || bits > frame_.End - p)
      throw EReadError("extended data of " + std::to_string(n) + " bytes at byte " + std::to_string(p >> 3) +
                       " passes the end of the object at byte " + std::to_string(frame_.End >> 3));
    if (WantsExtendedData() && Db.IsAcadApplication(app)) {
      TsgCADExtendedData x;
      ParseExtendedData(p, p + bits, app, x);
      if (x.Count() > 1) ApplyExtendedData(x);
    }
    p += bits;
  }
}

void TdwgObject::ParseExtendedData(TdwgBitPos p, TdwgBitPos end, THandle app, TsgCADExtendedData& x) const {
  TdwgBitReader r = R;
  r.SetLimit(end, "extended data");
  x.AddHandle(1001, 1005, app);
  auto big8 = [&] {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | r.ReadRC(p);
    return v;
  };
  while (p + 8 <= end) {
    const int c = r.ReadRC(p);
    const int code = c + 1000;
    switch (c) {
      case 0: {
        std::string text;
        if (R2007()) {
          const std::int32_t n = static_cast<std::uint16_t>(r.ReadRS(p));
          r.Need(p, 16 * static_cast<std::uint64_t>(n));
          std::u16string units(static_cast<size_t>(n), u'\0');
          for (char16_t& u : units) u = static_cast<char16_t>(static_cast<std::uint16_t>(r.ReadRS(p)));
          text = Utf16ToCodePage(units, Db.CodePage());
        } else {
          std::uint32_t n;
          if (R2000()) {
            n = static_cast<std::uint16_t>(r.ReadRS(p));
            r.ReadRC(p);  // code page
          } else {
            n = r.ReadRC(p);
            r.ReadRS(p);  // code page
          }
          r.Need(p, 8 * static_cast<std::uint64_t>(n));
          text.resize(n);
          for (char& ch : text) ch = static_cast<char>(r.ReadRC(p));
        }
        x.AddString(code, text);
        break;
      }
      case 2: x.AddInt16(code, r.ReadRC(p)); break;
      case 3:
      case 5: x.AddHandle(code, 1005, big8()); break;
      case 4: {
        const std::uint8_t n = r.ReadRC(p);
        std::uint8_t bytes[255];
        r.ReadRawBytes(p, std::span<std::uint8_t>(bytes, n));
        x.AddBinary(code, bytes, n);
        break;
      }
      case 10: case 11: case 12: case 13: x.AddPoint(code, r.Read3RD(p)); break;
      case 40: case 41: case 42: x.AddDouble(code, 1040, r.ReadRD(p)); break;
      case 60: case 61: case 62: case 63: case 64: case 65: case 66: case 67: case 68: case 69: case 70:
        x.AddInt16(code, static_cast<std::int16_t>(r.ReadRS(p)));
        break;
      case 71: x.AddInt32(code, r.ReadRL(p)); break;
      default: break;  // an unknown code takes its byte only
    }
  }
}

void TdwgObject::ReadObjectCommon() {
  TdwgBitPos& p = S.Main;
  if (!R2000()) R.ReadRL(p);  // data size in bits
  reactorCount_ = R.ReadBL(p);
  if (R2004()) xdicPresent_ = R.ReadB(p) == 0;
  if (R2013()) R.ReadB(p);
}

// Before 2007 the flags come as bits: 64 (referenced), then an external
// reference index that is not kept, then 16 (from an external reference).
void TdwgObject::ReadTableEntryCommon() {
  ReadObjectCommon();
  TdwgBitPos& p = S.Main;
  entryName_ = S.ReadText();
  if (R2007()) {
    entryFlags_ = R.ReadBS(p);
    return;
  }
  entryFlags_ = R.ReadB(p) ? 64 : 0;
  R.SkipFields(p, {skBS});
  if (R.ReadB(p)) entryFlags_ |= 16;
}

void TdwgObject::ReadReactorHandles(std::int32_t count, bool xdicPresent) {
  const THandle h = frame_.Handle;
  if (!R2004()) {
    // Reactors (code 4) until the extended dictionary (code 3), which is always there.
    for (unsigned code = 0; code != 3;) {
      const THandle r = S.ReadHandle(h, &code);
      if (code == 4 && firstReactor_ == 0) firstReactor_ = r;
    }
    return;
  }
  for (std::uint32_t i = 0, n = CheckedCount(count, kMinHandleBits, "reactors"); i < n; ++i) {
    const THandle r = S.ReadHandle(h);
    if (i == 0) firstReactor_ = r;
  }
  if (xdicPresent) S.ReadHandle(h);
}

std::uint32_t TdwgObject::CheckedCount(std::int64_t n, std::uint64_t bitsEach, const char* what) const {
  const std::uint64_t left = frame_.End > S.Main ? frame_.End - S.Main : 0;
  const std::uint64_t room = R2007() ? frame_.End - frame_.DataStart : left;
  if (n < 0 || static_cast<std::uint64_t>(n) * bitsEach > room)
    throw EReadError("a count of " + std::to_string(n) + " " + what + " at byte " + std::to_string(S.Main >> 3) +
                     " that the object (ending at byte " + std::to_string(frame_.End >> 3) + ") cannot hold");
  return static_cast<std::uint32_t>(n);
}

void TdwgObject::ReadChildHandles(std::int32_t count) {
  hasChildren_ = true;
  const THandle h = frame_.Handle;
  if (!R2004()) {
    firstChild_ = S.ReadHandle(h);
    lastChild_ = S.ReadHandle(h);
    return;
  }
  const std::uint32_t n = CheckedCount(count, kMinHandleBits, "owned objects");
  children_.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) children_.push_back(S.ReadHandle(h));
}

TsgDXFEntity* TdwgObject::Lookup(THandle h, TdwgRole role) { return h ? Db.ObjectByHandle(h, role) : nullptr; }

TsgDXFEntity* TdwgObject::GetOwner() { return ownerHandle_ ? Db.OwnerByHandle(ownerHandle_) : nullptr; }

int TdwgObject::AddToOwner(TsgDXFEntity& owner) { return owner.AddEntity(std::move(item_)); }

// Owners are looked up when the object is placed; what is left is the children.
void TdwgObject::Resolve() { ResolveChildren(); }

void TdwgObject::ResolveChildren() {
  if (!hasChildren_) return;
  if (R2004()) ResolveChildList();
  else ResolveChildChain();
}

// The children of R13 to 2000 objects are a chain of next-entity handles
// from the first to the last. An entry already decoded, or without a decoder,
// gives no next handle: the walk goes on with the next undecoded entry of the
// map, as children follow each other there.
void TdwgObject::ResolveChildChain() {
  TdwgObjectMap& map = Db.Map();
  THandle h = firstChild_;
  for (size_t steps = 0; h != 0 && steps <= map.Count() && !Db.Failed(); ++steps) {
    const std::int64_t i = map.IndexOf(h);
    if (i < 0) return;
    TdwgDecoded d;
    if (!map[static_cast<size_t>(i)].Visits) d = Db.DecodeObject(static_cast<size_t>(i), false);
    if (h == lastChild_) return;
    if (d.Decoded) {
      h = d.NextEntity;
      continue;
    }
    size_t j = static_cast<size_t>(i) + 1;
    while (j < map.Count() && map[j].Visits) ++j;
    if (j >= map.Count()) return;
    h = map[j].Handle;
    if (lastChild_ != 0 && h > lastChild_) return;
  }
}

void TdwgObject::ResolveChildList() {
  for (const THandle c : children_) {
    if (Db.Failed()) return;
    Db.ObjectByHandle(c);
  }
}

namespace {

void CollectHandles(const TsgDXFEntity& item, std::vector<THandle>& handles) {
  for (int i = 0; i < item.Count(); ++i) {
    const TsgDXFEntity& child = *item.Items(i);
    if (const THandle h = child.Handle()) handles.push_back(h);
    CollectHandles(child, handles);
  }
}

// True when `e` is `item` or lies inside it.
bool IsWithin(const TsgDXFEntity* e, const TsgDXFEntity* item) {
  for (; e; e = e->Owner())
    if (e == item) return true;
  return false;
}

}  // namespace

TsgDXFEntity* TdwgObject::Place(bool spacesOnly) {
  TsgDXFEntity* raw = item_.get();
  if (!raw) return nullptr;
  // Objects placed in the item already (vertices, attributes, the entries of
  // a dictionary and theirs) go with it when it is freed: their entries must
  // not keep them.
  std::vector<THandle> children;
  CollectHandles(*raw, children);
  TsgDXFEntity* owner = GetOwner();
  if (spacesOnly && IsEntity() && owner != Db.SpaceBlock(false) && owner != Db.SpaceBlock(true)) owner = nullptr;
  // A damaged file can name as the owner an object that the item already
  // holds: that would be a cycle nothing frees, so the item is not placed.
  const int index = owner && !IsWithin(owner, raw) ? AddToOwner(*owner) : -1;
  item_.reset();
  if (index < 0) {
    if (IsEntity()) Db.NoteNotPlaced(frame_.Kind);
    Db.Forget(children);
    return nullptr;
  }
  raw->RegisterHandle(Conv());
  return raw;
}

// ---- entities

void TdwgEntity::ReadData() {
  TdwgBitPos& p = S.Main;
  if (R.ReadB(p)) {  // graphics of the entity: not kept
    const std::uint64_t size = R2010() ? R.ReadBLL(p) : static_cast<std::uint32_t>(R.ReadRL(p));
    if (size > (frame_.End - p) / 8)
      throw EReadError("graphics of " + std::to_string(size) + " bytes at byte " + std::to_string(p >> 3) +
                       " pass the end of the object at byte " + std::to_string(frame_.End >> 3));
    p += 8 * size;
  }
  if (!R2000()) frame_.DataBits = static_cast<std::uint32_t>(R.ReadRL(p));
  mode_ = static_cast<std::uint8_t>(R.ReadBB(p));
  reactorCount_ = R.ReadBL(p);
  if (!R2000()) byLayerLt_ = R.ReadB(p) != 0;
  noLinks_ = R.ReadB(p) != 0;
  if (R2004()) xdicPresent_ = !noLinks_;
  if (R2013()) R.ReadB(p);
  const std::int32_t w = R.ReadBS(p);
  TsgColorCAD color = ColorFromIndex(w);
  if (R2004()) {
    colorFlags_ = static_cast<std::uint32_t>(w) & 0xFFFF;
    color = R.ReadENC(p, colorFlags_);
  }
  if (trueColorFromXData_) {
    // The true colour of the extended data, with the index the file gives beside it.
    color_ = xdataColor_;
    color_.Index = static_cast<std::int16_t>(color.Kind == TsgColorCAD::ckIndex ? color.Value : color.Index);
  } else {
    color_ = color;
  }
  ltScale_ = R.ReadBD(p);
  if (R2000()) ltFlags_ = static_cast<std::uint8_t>(R.ReadBB(p));
  if (R2007()) {
    materialFlags_ = static_cast<std::uint8_t>(R.ReadBB(p));
    R.ReadRC(p);  // shadow flags
  }
  if (R2000()) plotFlags_ = static_cast<std::uint8_t>(R.ReadBB(p));
  if (R2010())
    for (int i = 0; i < 3; ++i)
      if (R.ReadB(p)) S.ReadHandle(frame_.Handle);  // visual styles, not kept
  visible_ = R.ReadBS(p) != 1;
  if (R2000()) lineWeight_ = DwgLineWeight(R.ReadRC(p));

  ReadEntityData();

  // The handles follow the data in the main stream before 2007; where the
  // data size is known they start there, whatever the kind left unread.
  if (!R2007() && frame_.DataBits != 0) {
    const TdwgBitPos handles = frame_.DataStart + frame_.DataBits;
    if (handles > frame_.End)
      throw EReadError("handles at byte " + std::to_string(handles >> 3) + " past the end of the object at byte " +
                       std::to_string(frame_.End >> 3));
    if (handles != p) Db.NoteDataSizeMismatch(frame_.Kind);
    p = handles;
  }
  const THandle h = frame_.Handle;
  if (mode_ == 0) ownerHandle_ = S.ReadHandle(h);
  if (!R2004()) {
    ReadReactorHandles(reactorCount_, true);
  } else {
    ReadReactorHandles(reactorCount_, false);
  }
  if (!R2000()) {
    layer_ = S.ReadHandle(h);
    if (!byLayerLt_) lineType_ = S.ReadHandle(h);
  }
  if (!noLinks_) {
    if (!R2004()) S.ReadHandle(h);  // previous entity
    nextEntity_ = S.ReadHandle(h);
  } else {
    nextEntity_ = h + 1;
  }
  if (colorFlags_ & 0x4000) colorBook_ = S.ReadHandle(h);
  if (R2000()) {
    layer_ = S.ReadHandle(h);
    if (ltFlags_ == 3) lineType_ = S.ReadHandle(h);
  }
  if (plotFlags_ == 3) S.ReadHandle(h);
  if (materialFlags_ == 3) S.ReadHandle(h);
  ReadEntityHandles();
}

void TdwgEntity::TakeXDataTrueColor(const TsgCADExtendedData& x) {
  const int i = x.FindCode(1071);
  if (i < 0) return;
  xdataColor_ = ColorFromTrueColor(static_cast<std::uint32_t>(x.AsInt32(i)) & 0xFFFFFF);
  trueColorFromXData_ = true;
}

TsgDXFEntity* TdwgEntity::GetOwner() {
  switch (mode_) {
    case 1: return Db.SpaceBlock(true);
    case 2: return Db.SpaceBlock(false);
    default: return ownerHandle_ ? Db.OwnerByHandle(ownerHandle_) : nullptr;
  }
}

void TdwgEntity::Resolve() {
  TdwgObject::Resolve();
  TsgDXFEntity& e = *item_;
  e.SetLineWeight(lineWeight_);
  e.SetVisible(visible_);
  e.SetLineTypeScale(ltScale_);
  TsgDXFEntity* lt = nullptr;
  switch (R2000() ? ltFlags_ : 0) {
    case 1: lt = static_cast<TsgDXFEntity*>(Db.StandardLineType(0)); break;
    case 2: lt = static_cast<TsgDXFEntity*>(Db.StandardLineType(2)); break;
    case 3: lt = Lookup(lineType_, TdwgRole::LineType); break;
    default:
      lt = lineType_ == 0 ? static_cast<TsgDXFEntity*>(Db.StandardLineType(1))
                          : Lookup(lineType_, TdwgRole::LineType);
  }
  e.SetLineType(static_cast<TsgDXFLineType*>(lt));
  e.SetLayer(static_cast<TsgDXFLayer*>(Lookup(layer_, TdwgRole::Layer)));
  if (TsgDXFEntity* book = Lookup(colorBook_, TdwgRole::ColorBook)) e.SetColorCAD(book->GetColorCAD());
  else e.SetColorCAD(color_);
  ResolveEntity();
}

}  // namespace kestrane
