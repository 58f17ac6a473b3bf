// The reader objects of a DXF load: one per DXF object in the file, collecting
// its group codes and moving them into a model object, and the loader state
// they share (database, lookups, layout blocks).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dxf/read/dxf_pair_reader.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/core/extended_data.h"

namespace kestrane {

class TsgDXFBlock;
class TsgDXFLayer;
class TsgDXFLayout;
class TdxfObject;
struct TsgPlotSettingsData;

// What ends a run of children.
enum class TdxfTerminator : std::uint8_t { None, Seqend, EndSec, EndTab, EndBlk };

// State of one DXF load shared by the reader objects.
class TdxfLoader {
 public:
  TdxfLoader(TsgDXFConverter& conv, TdxfReader& reader) : Conv(conv), R(reader) {}

  TsgDXFConverter& Conv;
  TdxfReader& R;

  // Reads the whole stream into the database and completes it.
  void Read();

  // Entities of the ENTITIES section go to these layout blocks.
  TsgDXFBlock* ModelSpace();
  TsgDXFBlock* PaperSpace();
  TsgDXFBlock* LayoutBlockByName(std::string_view name);

  // Items referenced by name before their record is read are created at once
  // and remembered, so that the record read later fills them in.
  TsgDXFLayer* LookupLayer(std::string_view name);
  TsgDXFLineType* LookupLineType(std::string_view name);
  bool IsForwardItem(TsgDXFEntity* item) const { return forward_.count(item) != 0; }
  void ForgetForwardItem(TsgDXFEntity* item) { forward_.erase(item); }
  void RememberForwardItem(TsgDXFEntity* item) { forward_.insert(item); }

  // Block records by handle, for BLOCK group 330 and LAYOUT owners.
  std::unordered_map<THandle, TsgDXFBlock*> BlocksByRecordHandle;
  // Layouts read from OBJECTS, placed at the end of the load.
  std::vector<std::unique_ptr<TsgDXFLayout>> Layouts;
  std::vector<THandle> LayoutOwners;  // each layout's block record handle
  // Every group 999 text, upper-cased, in file order.
  std::vector<std::string> Comments;
  // Entities of kinds the reader does not know, by name: reported, never silent.
  std::map<std::string, int, std::less<>> UnreadEntities;
  // The drawing version as written ($ACADVER).
  std::string VersionText;

  // Texts of DXF files of 2007 and later are UTF-8; the model keeps them in
  // the drawing's code page ($DWGCODEPAGE), so they are converted as read.
  bool Utf8Texts = false;
  int CodePage = 0;
  // A text value as the model keeps it; converted texts live in `store`.
  std::string_view Decode(std::string_view raw, std::string& store) const;

  // A table record or block by name, when the file has defined it already.
  TsgDXFEntity* FindTableItem(TsgModelSection section, std::string_view name) const;
  // Dimension style names asked for by dimensions and leaders and not found
  // (standard arrow names among them make the arrow blocks at the end).
  std::vector<std::string> MissingDimStyles;
  // The dimension style of that name, or a pending name on the entity.
  TsgDXFDimensionStyle* LookupDimStyle(std::string_view name);

  // Names that dictionary entries give to the objects they name, by handle.
  std::unordered_map<THandle, std::string> EntryNames;
  // Objects placed in the database's collections while reading OBJECTS.
  std::vector<TsgDXFEntity*> Placed;
  // Multiline texts of 2007 to 2013 files whose further columns are MTEXTs
  // of their own, by those columns' handles: a column met later joins them.
  std::unordered_map<THandle, class TsgDXFMText*> MTextColumnOwners;
  // Field handles of the FIELDLIST object.
  std::vector<THandle> FieldHandles;
  void NameObjects();

  // Counts what the file held that a DXF holds: sections and known objects.
  int SectionsRead = 0;
  int KnownObjects = 0;
  int Depth = 0;

 private:
  // The blocks that hold layouts, model space first, in the order of BLOCKS.
  std::vector<TsgDXFBlock*> LayoutBlocks();
  void AddDefaultTableItems();
  void BuildLayouts();
  void DropOrphanLayoutBlocks();
  std::unordered_set<TsgDXFEntity*> forward_;
  // Layers by the names entities give, as spelled: a load meets each spelling
  // once in the table and then only here. Layers live as long as the load.
  struct TSpellingHash {
    using is_transparent = void;
    // Names are short: eight bytes at a time, multiplied in, then mixed.
    size_t operator()(std::string_view s) const {
      std::uint64_t h = s.size() * 0x9E3779B97F4A7C15u;
      size_t i = 0;
      for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9u;
      }
      std::uint64_t tail = 0;
      if (i < s.size()) std::memcpy(&tail, s.data() + i, s.size() - i);
      h = (h ^ tail) * 0x94D049BB133111EBu;
      return static_cast<size_t>(h ^ (h >> 31));
    }
  };
  std::unordered_map<std::string, TsgDXFLayer*, TSpellingHash, std::equal_to<>> layersBySpelling_;
  // The spellings met last, by a few bits of their hash: most entities name a
  // layer found here without the map's bucket arithmetic. Keys point into the map.
  struct TRecentLayer {
    const std::string* Spelling = nullptr;
    TsgDXFLayer* Layer = nullptr;
  };
  std::array<TRecentLayer, 64> recentLayers_{};
  TsgDXFLineType* lastLineType_ = nullptr;
  TsgDXFBlock* modelSpace_ = nullptr;
  TsgDXFBlock* paperSpace_ = nullptr;
};

// Base reader object: the groups every DXF object may carry.
class TdxfObject {
 public:
  virtual ~TdxfObject();

  TdxfObject* Parent = nullptr;
  // The model object being built: owned here until a parent takes it; a model
  // object that the database already holds is only referred to.
  std::unique_ptr<TsgDXFEntity> Owned;
  TsgDXFEntity* Model = nullptr;
  // The DXF name this object was created for (a view into the dispatch table).
  std::string_view Name;
  TdxfTerminator Terminates = TdxfTerminator::None;

  THandle Handle = 0;
  std::array<std::string_view, 10> Texts{};  // groups 1-9
  // Storage of texts converted from UTF-8, one per group, made on the first
  // conversion: most objects need none, and without it a reader object is
  // small enough for the allocator's fast reuse.
  std::string& TextStore(size_t group) {
    if (!textStore_) textStore_ = std::make_unique<std::array<std::string, 10>>();
    return (*textStore_)[group];
  }
  THandle OwnerHandle = 0;                   // last 330 outside brace groups
  bool InBraces = false;
  bool HasChildren = false;
  bool PaperSpace = false;
  bool InDatabase = false;
  // Group 66 announces children only for entities: non-graphical objects
  // (VISUALSTYLE, for one) use the code for values of their own.
  bool Code66Nests = true;

  void SetModel(std::unique_ptr<TsgDXFEntity> model) {
    Owned = std::move(model);
    Model = Owned.get();
  }
  // Continue with a model object that the database holds already.
  void BindTo(TsgDXFEntity* existing) {
    Owned.reset();
    Model = existing;
    InDatabase = true;
  }

  void Read(TdxfLoader& l);
  // True when the child was a terminator of this object's children.
  bool ReadChild(TdxfLoader& l, std::string_view name);
  virtual void ReadChildren(TdxfLoader& l);
  virtual std::unique_ptr<TdxfObject> CreateChild(TdxfLoader& l, std::string_view name);
  virtual bool IsTerminator(const TdxfObject& child) const {
    return child.Terminates == TdxfTerminator::Seqend;
  }
  // Hands the child's model object over; false when nobody took it.
  virtual bool AddChild(TdxfLoader& l, TdxfObject& child);
  // Whether the children are entities (a section of entities, a block).
  virtual bool HoldsEntities() const { return false; }
  virtual void TakeCode(TdxfLoader& l);
  // The groups from "101 Embedded Object" to the end of the object, read with
  // the 101 as the current group; skipped unless the kind reads them.
  virtual void TakeEmbeddedObject(TdxfLoader& l);
  virtual void Apply(TdxfLoader& l);
  void ApplyHandle(TdxfLoader& l);

 private:
  std::unique_ptr<std::array<std::string, 10>> textStore_;
};

// The values of an entity's numbered groups, as read (0 when absent).
struct TdxfGroupValues {
  std::array<TFPoint, 10> Points;       // groups 10-37, by the last digit
  std::array<double, 20> Reals;         // groups 40-59
  std::array<std::int32_t, 20> Ints;    // groups 60-79
};

// Reader of graphical entities: the common pen values.
class TdxfEntity : public TdxfObject, public TdxfGroupValues {
 public:
  // The group values are cleared as one block: a reader is made for every
  // entity of the file.
  TdxfEntity() : TdxfGroupValues{} {}
  double Elevation = 0, Thickness = 0;
  TFPoint Extrusion{0, 0, 1};
  double LineWeight = -1;
  std::int32_t Color = 256;
  bool ColorGiven = false;  // group 62 was present
  std::int32_t TrueColor = -1;
  const std::string* ColorName = nullptr;  // group 430, interned
  std::int32_t Transparency = TsgDXFEntity::kTransparencyByLayer;  // group 440
  double LTScale = 1;
  // Extended data (groups 1000-1071), kept only by readers that use it.
  bool KeepsXData = false;
  std::unique_ptr<TsgCADExtendedData> XData;

  void TakeCode(TdxfLoader& l) override;
  void Apply(TdxfLoader& l) override;

 protected:
  void AddXData(TdxfLoader& l);
};

// Creates the reader (and model object) for a DXF object name.
std::unique_ptr<TdxfObject> CreateDxfReaderObject(TdxfLoader& l, std::string_view name,
                                                  TdxfObject* parent);

// Section, table and header readers created by name.
std::unique_ptr<TdxfObject> CreateSectionReader(TdxfLoader& l, std::string_view name);
// TABLE, BLOCK, BLOCK_RECORD, LAYOUT: the readers of the file's structure.
std::unique_ptr<TdxfObject> CreateStructureReader(std::string_view name);
std::unique_ptr<TdxfObject> CreateTableRecordReader(std::string_view name);
std::unique_ptr<TdxfObject> CreateHeaderReader();
// The reader of an entity kind with a model class, or none.
std::unique_ptr<TdxfObject> CreateEntityReader(std::string_view name);
// The maker of an entity reader, or null for kinds without a model class.
using TdxfReaderMaker = std::unique_ptr<TdxfObject> (*)();
TdxfReaderMaker EntityReaderMaker(std::string_view name);
// Readers of the multileader, its style and the subdivision mesh (files of their own).
std::unique_ptr<TdxfObject> MakeMultiLeaderReader();
std::unique_ptr<TdxfObject> MakeMLeaderStyleReader();
std::unique_ptr<TdxfObject> MakeMeshReader();
// Readers of tables, multiline texts and tolerances, hatches and viewports.
std::unique_ptr<TdxfObject> MakeAcadTableReader();
std::unique_ptr<TdxfObject> MakeMTextReader();
std::unique_ptr<TdxfObject> MakeToleranceReader();
std::unique_ptr<TdxfObject> MakeHatchReader(bool mpolygon);
std::unique_ptr<TdxfObject> MakeViewportReader();
// Readers of underlays and their definitions, lights, section planes and
// surfaces (files of their own).
enum class TsgUnderlayFormat : std::uint8_t;
enum class TsgSurfaceType : std::uint8_t;
std::unique_ptr<TdxfObject> MakeUnderlayReader(TsgUnderlayFormat format);
std::unique_ptr<TdxfObject> MakeUnderlayDefinitionReader(TsgUnderlayFormat format);
std::unique_ptr<TdxfObject> MakeLightReader();
std::unique_ptr<TdxfObject> MakeSectionReader();
std::unique_ptr<TdxfObject> MakeSurfaceReader(TsgSurfaceType type);
// Object readers of the OBJECTS section, or none.
std::unique_ptr<TdxfObject> CreateObjectReader(std::string_view name);
// Puts an object read from OBJECTS in the database collection of its kind;
// false when it has none.
bool PlaceObject(TdxfLoader& l, TdxfObject& child);
// A plot settings group (of a PLOTSETTINGS or the first part of a LAYOUT)
// into `p`; false for other groups.
bool TakePlotSettingsCode(TdxfLoader& l, TsgPlotSettingsData& p);

}  // namespace kestrane
