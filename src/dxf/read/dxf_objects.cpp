// Reader objects: reading one DXF object's groups and children, the common
// entity groups, and the dispatch from DXF object names to readers.
#include "dxf/read/dxf_objects.h"

#include <algorithm>
#include <typeinfo>

#include "dxf/read/dxf_placeholder_entity.h"
#include "model/tables/block.h"
#include "model/core/model_error.h"
#include "model/tables/table_records.h"
#include "model/core/text_encoding.h"

namespace kestrane {

namespace {

// Children of children of ... deeper than this are a damaged or hostile file:
// a run of objects that each announce children (group 66) and never end them.
constexpr int kMaxNesting = 64;

// Entity kinds of the dispatch. Kinds whose model class is still to come are
// read into a stand-in that keeps their name.
constexpr std::string_view kEntityNames[] = {
    "3DFACE", "3DLINE", "3DSOLID", "ACAD_PROXY_ENTITY", "ACAD_TABLE", "ARC", "ARC_DIMENSION",
    "ATTDEF", "ATTRIB", "BODY", "CIRCLE", "DGNUNDERLAY", "DIMENSION", "DWFUNDERLAY", "ELLIPSE",
    "EXTRUDEDSURFACE", "HATCH", "HELIX", "IMAGE", "INSERT", "LARGE_RADIAL_DIMENSION", "LEADER",
    "LIGHT", "LINE", "LOFTEDSURFACE", "LWPOLYLINE", "MESH", "MLINE", "MPOLYGON", "MTEXT",
    "MULTILEADER", "OLE2FRAME", "OLEFRAME", "PDFUNDERLAY", "PLANESURFACE", "POINT", "POLYLINE",
    "RAY", "REGION", "REVOLVEDSURFACE", "SECTIONOBJECT", "SHAPE", "SOLID", "SPLINE", "SURFACE",
    "SWEPTSURFACE", "TEXT", "TOLERANCE", "TRACE", "VERTEX", "VIEWPORT", "WIPEOUT", "XLINE"};

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The table is in upper case, so its case-blind order is also its plain order.
static_assert(std::is_sorted(std::begin(kEntityNames), std::end(kEntityNames)));

// Spellings other than the table's own (those are found by hash first).
const std::string_view* FindEntityName(std::string_view name) {
  const auto* it = std::lower_bound(std::begin(kEntityNames), std::end(kEntityNames), name,
                                    [](std::string_view a, std::string_view b) {
                                      return CompareNoCase(a, b) < 0;
                                    });
  return it != std::end(kEntityNames) && CompareNoCase(*it, name) == 0 ? it : nullptr;
}

struct TEntityDispatch {
  const std::string_view* Name;  // the row of kEntityNames
  TdxfReaderMaker Make;          // null for kinds without a model class
};

// The dispatch rows in an open-addressed table of a power-of-two size, keyed
// by the name's length and a few of its letters: an entity name is found with
// one or two comparisons and no division.
class TEntityDispatchTable {
 public:
  TEntityDispatchTable() {
    for (const std::string_view& n : kEntityNames) {
      size_t slot = Slot(n);
      while (rows_[slot].Name) slot = (slot + 1) % kSize;
      rows_[slot] = TEntityDispatch{&n, EntityReaderMaker(n)};
    }
  }
  const TEntityDispatch* Find(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (size_t slot = Slot(name);; slot = (slot + 1) % kSize) {
      const TEntityDispatch& row = rows_[slot];
      if (!row.Name) return nullptr;
      if (*row.Name == name) return &row;
    }
  }

 private:
  static constexpr size_t kSize = 256;  // well above twice the names: short probe runs
  static size_t Slot(std::string_view n) {
    const auto c = [&n](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(n[i])); };
    const size_t last = n.size() - 1;
    return (n.size() * 131 + c(0) * 31 + c(last > 0 ? 1 : 0) * 7 + c(last) * 3 + c(last / 2)) % kSize;
  }
  std::array<TEntityDispatch, kSize> rows_{};
};

const TEntityDispatch* FindEntityDispatch(std::string_view name) {
  static const TEntityDispatchTable table;
  return table.Find(name);
}

// The pen-line part of an entity. dynamic_cast down the deep class tree of
// the model costs more than all the other common values of an entity; the
// answer depends only on the class, so the classes met last are remembered.
TsgDXFPenLine* AsPenLine(TsgDXFEntity& e) {
  struct Known {
    const std::type_info* Type = nullptr;
    bool IsPenLine = false;
  };
  thread_local std::array<Known, 8> known{};
  thread_local size_t next = 0;
  const std::type_info& type = typeid(e);
  // One program has one type_info object per class: the address answers
  // without comparing the mangled names.
  for (const Known& k : known)
    if (k.Type == &type) return k.IsPenLine ? static_cast<TsgDXFPenLine*>(&e) : nullptr;
  auto* pen = dynamic_cast<TsgDXFPenLine*>(&e);
  known[next++ % known.size()] = Known{&type, pen != nullptr};
  return pen;
}

struct TerminatorName {
  std::string_view Name;
  TdxfTerminator Kind;
};
constexpr TerminatorName kTerminators[] = {{"SEQEND", TdxfTerminator::Seqend},
                                           {"EOF", TdxfTerminator::Seqend},
                                           {"ENDSEC", TdxfTerminator::EndSec},
                                           {"ENDTAB", TdxfTerminator::EndTab},
                                           {"ENDBLK", TdxfTerminator::EndBlk}};

}  // namespace

// ---- TdxfObject

TdxfObject::~TdxfObject() = default;

void TdxfObject::Read(TdxfLoader& l) {
  TdxfReader& r = l.R;
  for (;;) {
    r.Next();
    if (r.Code == 0) break;
    // An embedded object (the column data of newer multiline texts, the text of
    // multiline attributes) runs to the end of the entity; its codes repeat the
    // entity's own with other meanings (10 a direction, 11 the insertion point,
    // 40 a width). Readers that know it take its groups in order, or read it
    // whole; the others skip it.
    if (r.Code == 101) {
      TakeEmbeddedObject(l);
      break;
    }
    if (r.Code == 66 && Code66Nests) HasChildren = HasChildren || r.GetInteger() != 0;
    else if (r.Code == 67) PaperSpace = r.GetInteger() != 0;
    else TakeCode(l);
  }
  Apply(l);
  if (HasChildren) ReadChildren(l);
}

void TdxfObject::ReadChildren(TdxfLoader& l) {
  while (!l.R.IsEndOfData()) {
    if (ReadChild(l, TrimDxfValue(l.R.GetString()))) break;
  }
}

bool TdxfObject::ReadChild(TdxfLoader& l, std::string_view name) {
  if (l.Depth >= kMaxNesting)
    throw EsgError("objects nest deeper than " + std::to_string(kMaxNesting) + " levels");
  std::unique_ptr<TdxfObject> child = CreateChild(l, name);
  child->Parent = this;
  ++l.Depth;
  struct Leave {
    int& d;
    ~Leave() { --d; }
  } leave{l.Depth};
  child->Read(l);
  const bool done = IsTerminator(*child);
  if (child->Model) AddChild(l, *child);
  return done;
}

std::unique_ptr<TdxfObject> TdxfObject::CreateChild(TdxfLoader& l, std::string_view name) {
  return CreateDxfReaderObject(l, name, this);
}

bool TdxfObject::AddChild(TdxfLoader&, TdxfObject& child) {
  if (child.InDatabase) return true;
  if (!Model || !child.Owned) return false;
  return Model->AddEntity(std::move(child.Owned)) >= 0;
}

void TdxfObject::TakeCode(TdxfLoader& l) {
  TdxfReader& r = l.R;
  const int code = r.Code;
  if (code >= 1 && code <= 9 && code != 5) {
    const auto i = static_cast<size_t>(code);
    const std::string_view raw = r.GetString();
    Texts[i] = l.Utf8Texts && !IsPlainAscii(raw) ? l.Decode(raw, TextStore(i)) : raw;
  } else if (code == 5) {
    Handle = r.GetHandle();
  } else if (code == 102) {
    InBraces = !InBraces;
  } else if (code == 330 && !InBraces) {
    OwnerHandle = r.GetHandle();
  } else if (code == 999) {
    l.Comments.push_back(UpperName(r.GetString()));
  }
}

// An embedded object (the column data of newer multiline texts) runs to the
// end of the entity; its codes repeat the entity's own with other meanings
// (10 a direction, 11 the insertion point, 40 a width) and must not
// overwrite them.
void TdxfObject::TakeEmbeddedObject(TdxfLoader& l) {
  do l.R.Next();
  while (l.R.Code != 0);
}

void TdxfObject::ApplyHandle(TdxfLoader& l) {
  if (Handle == 0 || !Model) return;
  if (Handle > l.Conv.MaxHandle()) l.Conv.SetMaxHandle(Handle);
  Model->SetHandle(Handle);
}

void TdxfObject::Apply(TdxfLoader& l) { ApplyHandle(l); }

// ---- TdxfEntity

void TdxfEntity::TakeCode(TdxfLoader& l) {
  TdxfReader& r = l.R;
  const int code = r.Code;
  if (code >= 10 && code <= 37) {
    TFPoint& p = Points[static_cast<size_t>(code % 10)];
    const double v = r.GetFloat();
    if (code < 20) p.X = v;
    else if (code < 30) p.Y = v;
    else p.Z = v;
  } else if (code == 38) {
    Elevation = r.GetFloat();
  } else if (code == 39) {
    Thickness = r.GetFloat();
  } else if (code == 48) {
    LTScale = r.GetFloat();
  } else if (code >= 40 && code <= 59) {
    Reals[static_cast<size_t>(code - 40)] = r.GetFloat();
  } else if (code == 62) {
    Color = r.GetInteger();
    ColorGiven = true;
  } else if (code >= 60 && code <= 79) {
    Ints[static_cast<size_t>(code - 60)] = r.GetInteger();
  } else if (code == 210) {
    Extrusion.X = r.GetFloat();
  } else if (code == 220) {
    Extrusion.Y = r.GetFloat();
  } else if (code == 230) {
    Extrusion.Z = r.GetFloat();
  } else if (code == 370) {
    LineWeight = r.GetInteger();
  } else if (code == 420) {
    TrueColor = r.GetInteger() & 0xFFFFFF;
  } else if (code == 430) {
    ColorName = InternColorBookName(TrimDxfValue(r.GetString()));
  } else if (code == 440) {
    Transparency = r.GetInteger();
  } else if (code >= 1000 && code <= 1071) {
    if (KeepsXData) AddXData(l);
  } else {
    TdxfObject::TakeCode(l);
  }
}

// Extended data as the container keeps it: points arrive coordinate by
// coordinate (1010, then 1020 and 1030 into the same point).
void TdxfEntity::AddXData(TdxfLoader& l) {
  TdxfReader& r = l.R;
  const int code = r.Code;
  if (!XData) XData = std::make_unique<TsgCADExtendedData>();
  TsgCADExtendedData& x = *XData;
  const int last = x.Count() - 1;
  if (code >= 1010 && code <= 1019) {
    x.AddPoint(code, TFPoint{r.GetFloat(), 0, 0}, 1010);
  } else if (code >= 1020 && code <= 1039) {
    if (last < 0 || x.Kind(last) != edPoint || x.Code(last) != 1010 + code % 10) return;
    TFPoint p = x.AsPoint(last);
    (code < 1030 ? p.Y : p.Z) = r.GetFloat();
    x.SetPoint(last, p);
  } else if (code >= 1040 && code <= 1059) {
    x.AddDouble(code, 1040, r.GetFloat());
  } else if (code >= 1060 && code <= 1070) {
    x.AddInt16(code, static_cast<std::int16_t>(r.GetInteger()), 1070);
  } else if (code == 1071) {
    x.AddInt32(code, r.GetInteger(), 1071);
  } else if (code == 1005) {
    x.AddHandle(code, 1005, r.GetHandle());
  } else {
    std::string store;
    x.AddString(code, l.Decode(r.GetString(), store), 1000);
  }
}

void TdxfEntity::Apply(TdxfLoader& l) {
  ApplyHandle(l);
  if (!Model) return;
  TsgDXFEntity& e = *Model;
  // Group 66 means children only for kinds that own some (vertices of a
  // POLYLINE, attributes of an INSERT); old files set it on other kinds too.
  if (HasChildren && Name != "POLYLINE" && Name != "INSERT") HasChildren = false;
  e.SetLayer(l.LookupLayer(TrimDxfValue(Texts[8])));
  const std::string_view lt = TrimDxfValue(Texts[6]);
  e.SetLineType(l.LookupLineType(lt.empty() ? std::string_view("BYLAYER") : lt));
  e.SetLineTypeScale(LTScale);
  e.SetVisible(Ints[0] == 0);
  if (TrueColor >= 0) {
    // The index given beside a true colour is kept for the files that need one.
    const bool index = ColorGiven && Color >= 0 && Color <= 256;
    TsgColorCAD color = ColorFromTrueColor(static_cast<std::uint32_t>(TrueColor),
                                           index ? Color : TsgColorCAD::kNoIndex);
    color.ColorBook = ColorName;
    e.SetColorCAD(color);
  } else {
    e.SetColorCAD(ColorFromIndex(Color));
  }
  e.SetLineWeight(LineWeightFromHundredths(LineWeight));
  e.SetTransparency(Transparency);
  e.SetExtrusion(Extrusion);
  if (auto* pen = AsPenLine(e)) {
    pen->Point = Points[0];
    pen->Thickness = Thickness;
  }
}

// ---- loader helpers

std::string_view TdxfLoader::Decode(std::string_view raw, std::string& store) const {
  if (!Utf8Texts || IsPlainAscii(raw)) return raw;
  store = Utf8ToCodePage(raw, CodePage);
  return store;
}

TsgDXFEntity* TdxfLoader::FindTableItem(TsgModelSection section, std::string_view name) const {
  if (name.empty()) return nullptr;
  if (section == msBlocks || section == msBlockRecords) return Conv.FindBlock(name);
  TsgDXFGroup* t = Conv.Sections(section);
  TsgDXFEntity* item = t ? t->FindEntityByName(name) : nullptr;
  return item && !IsForwardItem(item) ? item : nullptr;
}

TsgDXFDimensionStyle* TdxfLoader::LookupDimStyle(std::string_view name) {
  if (auto* s = dynamic_cast<TsgDXFDimensionStyle*>(FindTableItem(msDimStyles, name))) return s;
  if (!name.empty() &&
      std::none_of(MissingDimStyles.begin(), MissingDimStyles.end(),
                   [&](const std::string& n) { return SameName(n, name); }))
    MissingDimStyles.emplace_back(name);
  return nullptr;
}

// ---- terminators and dropped objects

namespace {

// Objects read for their place in the file only: terminators and names the
// reader does not keep.
class TdxfDropped : public TdxfObject {};

}  // namespace

std::unique_ptr<TdxfObject> CreateDxfReaderObject(TdxfLoader& l, std::string_view name,
                                                  TdxfObject* parent) {
  std::unique_ptr<TdxfObject> obj;
  for (const TerminatorName& t : kTerminators)
    if (t.Name.size() == name.size() && CompareNoCase(t.Name, name) == 0) {
      obj = std::make_unique<TdxfDropped>();
      obj->Terminates = t.Kind;
      obj->Name = t.Name;
      obj->Parent = parent;
      return obj;
    }
  // Entities are most of a file: their names as files spell them are found
  // by hash, with their reader's maker; other spellings by the case-blind search.
  const TEntityDispatch* dispatch = FindEntityDispatch(name);
  if (const std::string_view* entity = dispatch ? dispatch->Name : FindEntityName(name)) {
    const TdxfReaderMaker make = dispatch ? dispatch->Make : EntityReaderMaker(*entity);
    if (make) obj = make();
    if (!obj) {
      // Kinds without a model class keep their name and common values.
      auto reader = std::make_unique<TdxfEntity>();
      reader->SetModel(std::make_unique<TsgDXFPlaceholderEntity>(*entity));
      obj = std::move(reader);
    }
    obj->Name = *entity;
    ++l.KnownObjects;
  } else if (auto object = CreateObjectReader(name)) {
    ++l.KnownObjects;
    obj = std::move(object);
  } else if (auto structure = CreateStructureReader(name)) {
    ++l.KnownObjects;
    obj = std::move(structure);
  } else if (auto record = CreateTableRecordReader(name)) {
    ++l.KnownObjects;
    obj = std::move(record);
  } else {
    if (parent && parent->HoldsEntities() && !name.empty()) {
      auto it = l.UnreadEntities.find(name);
      if (it == l.UnreadEntities.end()) it = l.UnreadEntities.emplace(std::string(name), 0).first;
      ++it->second;
    }
    obj = std::make_unique<TdxfDropped>();
  }
  obj->Parent = parent;
  return obj;
}

}  // namespace kestrane
