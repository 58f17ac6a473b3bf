// The objects of a DWG file decoded into the drawing database: framing by version, lookups by handle and by map position, the first failure, progress and the build of the drawing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dwg/bit_reader.h"
#include "dwg/class_table.h"
#include "dwg/object_map.h"
#include "dwg/objects/object_decoder.h"
#include "model/core/converter.h"

namespace kestrane {

class TsgDXFBlock;
class TsgDXFTable;
class TdwgDataStorage;
struct TdwgHeaderHandles;

// The exception class a failure was raised with, to raise it again.
enum class TdwgFailure : std::uint8_t { None, ReadError, DwgError, Other };

class TdwgDataBase {
 public:
  // Lazy lookups nest (an entity, its owner, the owner's owner...); real
  // drawings stay far below this depth.
  static constexpr int kMaxDepth = 100;

  TdwgDataBase(TsgDXFConverter& conv, std::span<const std::uint8_t> image, TsgCADFileVersion version,
               TdwgObjectMap& map, const TdwgClassTable& classes, const TdwgHeaderHandles& handles);

  // Decodes every object of the map into the database.
  void BuildDrawing();

  // The model item of a handle, decoded and placed when it was not yet; none
  // for a handle outside the map, an object without decoder or of a kind the
  // role does not accept.
  TsgDXFEntity* ObjectByHandle(THandle h, TdwgRole role = TdwgRole::Any);
  TsgDXFEntity* ObjectByIndex(size_t index);
  // Reads an object into a decoder made beforehand on the frame of its map
  // entry (a control object, the block entity of a block record): the entry
  // holds the decoder's item from then on; resolving and placing are the
  // caller's.
  void DecodeInto(TdwgObject& decoder, size_t index);
  // Frames the object at a map position, decodes, resolves and places it.
  // With `spacesOnly` an entity is kept only when its owner is the model or
  // paper space block (the final pass of R13 and R14 files).
  TdwgDecoded DecodeObject(size_t index, bool spacesOnly);

  // The entries of items freed with their owner hold none from now on.
  void Forget(const std::vector<THandle>& handles);

  // --- failures: the first one is kept and raised again after the load.
  void RecordFailure(THandle h, TdwgFailure kind, std::string_view detail);
  bool Failed() const { return failure_ != TdwgFailure::None; }
  THandle FailedHandle() const { return failedHandle_; }
  const std::string& FailureDetail() const { return failureDetail_; }
  // Clears the database and raises the recorded failure again: "<class>:
  // Entity handle = $<hex>." (the middle part only for a handle other than 0).
  void RaiseFirstError();
  std::string FirstErrorMessage() const;

  // --- progress: stage 0 at the start, 1 after each object (visited, total), 2 at the end.
  std::function<void(int stage, size_t done, size_t total)> OnProgress;
  size_t Visited() const { return visited_; }

  // Counts of objects decoded by kind (what a load gives, for reports and tests).
  const std::array<std::uint32_t, 128>& DecodedByKind() const { return decodedByKind_; }

  // Objects framed but not decoded, by kind (no decoder, or one still to come).
  const std::array<std::uint32_t, 128>& SkippedByKind() const { return skippedByKind_; }

  // Entities whose fields ended elsewhere than where their data size says
  // the handles start, by kind (a decoder that reads too much or too little).
  void NoteDataSizeMismatch(int kind) { ++mismatchByKind_[static_cast<size_t>(kind) & 127]; }
  const std::array<std::uint32_t, 128>& DataSizeMismatches() const { return mismatchByKind_; }

  // --- what the decoders share
  TsgDXFConverter& Conv() const { return conv_; }
  TsgCADFileVersion Version() const { return version_; }
  int CodePage() const { return conv_.HeadVarStruct.CodePage; }
  std::span<const std::uint8_t> Image() const { return image_; }
  TdwgObjectMap& Map() { return map_; }
  // The blocks of model and paper space, created when first asked for.
  TsgDXFBlock* SpaceBlock(bool paper);
  // The standard linetypes: 0 BYBLOCK, 1 BYLAYER, 2 CONTINUOUS.
  TsgDXFLineType* StandardLineType(int i);
  // True when an application handle is the one of "ACAD".
  bool IsAcadApplication(THandle app);
  // Whether the kind of a decoded map entry is one the role accepts.
  static bool RoleAccepts(TdwgRole role, int kind);

  // The data storage of a 2013 file (none in other files); it outlives the build.
  void SetDataStorage(const TdwgDataStorage* storage) { dataStorage_ = storage; }
  const TdwgDataStorage* DataStorage() const { return dataStorage_; }

  // Framing of one object, checked against the image; throws EReadError.
  TdwgFrame Frame(size_t index) const;

  // --- what the tables and objects note for each other and the build
  const TdwgHeaderHandles& Handles() const { return handles_; }
  const TdwgClassTable& Classes() const { return classes_; }
  // The container an item of that handle gives its children: a block
  // record gives its block.
  TsgDXFEntity* OwnerByHandle(THandle h);
  // The model and paper space block records and the entries of the block
  // control, whose positions name anonymous blocks.
  void SetSpaceRecords(THandle model, THandle paper, const std::vector<THandle>& entries);
  THandle SpaceRecord(bool paper) const { return paper ? paperRecord_ : modelRecord_; }
  std::int64_t BlockControlPosition(THandle h) const;
  // Reads the BLOCK entity of a block record into the record's block (its
  // handle and layer).
  void DecodeBlockEntity(THandle h, TsgDXFBlock& block);
  void TableInstalled(TsgDXFTable& table);
  void ForgetStandardLineTypes() { lineTypes_[0] = lineTypes_[1] = lineTypes_[2] = nullptr; }
  void NoteAcadApplication(THandle h) {
    if (h != 0) acadApp_ = h;
  }
  // The first active viewport noted wins.
  void NoteActiveVPort(THandle h) {
    if (activeVPort_ == 0) activeVPort_ = h;
  }
  THandle ActiveVPortHandle() const { return activeVPort_; }
  // Entries of the named-object dictionary, by key.
  void NoteNamedObject(std::string_view key, THandle h);
  THandle NamedObjectHandle(std::string_view key) const;
  // The name a dictionary takes from the named-object dictionary's entry
  // that points at it ("ACAD_LAYOUT"), or nothing.
  std::string_view NamedObjectName(THandle h) const;
  // The viewports of a layout, by the handle of its block record.
  void NoteLayoutViewports(THandle record, std::vector<THandle> viewports);
  const std::vector<std::pair<THandle, std::vector<THandle>>>& LayoutViewports() const { return layoutViewports_; }
  // Entities that found no owner to take them, by kind.
  void NoteNotPlaced(int kind) { ++notPlacedByKind_[static_cast<size_t>(kind) & 127]; }

 private:
  friend class TdwgObject;
  void Visit(ObjectMapEntry& e);
  void SetCurrentNames();
  void ReportEntitiesNotRead();
  void MoveNamedDictionaries();
  void ArrangeLayouts();

  TsgDXFConverter& conv_;
  std::span<const std::uint8_t> image_;
  TsgCADFileVersion version_;
  TdwgObjectMap& map_;
  const TdwgClassTable& classes_;
  const TdwgHeaderHandles& handles_;
  TdwgBitReader bits_;
  int depth_ = 0;
  size_t visited_ = 0;
  TdwgFailure failure_ = TdwgFailure::None;
  THandle failedHandle_ = 0;
  std::string failureDetail_;
  TsgDXFBlock* spaces_[2] = {nullptr, nullptr};
  TsgDXFLineType* lineTypes_[3] = {nullptr, nullptr, nullptr};
  struct TLastFound {
    THandle Handle = 0;
    std::int64_t Index = -1;
  };
  std::array<TLastFound, 9> lastFound_{};  // by role
  const TdwgDataStorage* dataStorage_ = nullptr;
  THandle acadApp_ = 0;
  std::vector<THandle> otherApps_;
  std::array<std::uint32_t, 128> decodedByKind_{};
  std::array<std::uint32_t, 128> mismatchByKind_{};
  std::array<std::uint32_t, 128> skippedByKind_{};
  std::array<std::uint32_t, 128> notPlacedByKind_{};
  THandle modelRecord_ = 0, paperRecord_ = 0;
  std::vector<THandle> blockEntries_;
  THandle activeVPort_ = 0;
  std::vector<std::pair<std::string, THandle>> namedObjects_;
  std::vector<std::pair<THandle, std::vector<THandle>>> layoutViewports_;
};

}  // namespace kestrane
