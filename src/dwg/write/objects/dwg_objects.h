// The object writer of DWG 2000 files: every table, block record and
// non-graphical object, the objects a file needs that the drawing lacks, the
// handles of everything written, and the common data of the entities that the
// entity encoders write through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dwg/write/cad_to_dwg.h"
#include "dwg/write/entity_encoding.h"
#include "dwg/write/objects/created_elements.h"
#include "model/core/standard_section.h"
#include "model/export/written_handles.h"

namespace kestrane {

class TsgCADExtendedData;
class TsgDXFBlock;
class TsgDXFDimensionStyle;
class TsgDXFImageDef;
class TsgDXFLayer;
class TsgDXFLayout;
class TsgDXFLineType;
class TsgDXFStyle;
class TsgDXFTable;
class TsgDXFVport;

// DWG object types of the tables and objects written here.
enum TsgDWGObjectType : std::int32_t {
  dotBlock = 4, dotEndBlk = 5, dotDictionary = 42, dotBlockControl = 48, dotBlockHeader = 49,
  dotLayerControl = 50, dotLayer = 51, dotStyleControl = 52, dotStyle = 53, dotLTypeControl = 56, dotLType = 57,
  dotViewControl = 60, dotUcsControl = 62, dotVPortControl = 64, dotVPort = 65, dotAppIdControl = 66,
  dotAppId = 67, dotDimStyleControl = 68, dotDimStyle = 69, dotVPEntHdrControl = 70, dotVPEntHdr = 71,
  dotMLineStyle = 73, dotXRecord = 79, dotLayout = 82
};

// Reference codes of the handle stream.
enum : unsigned { hcSoftOwner = 2, hcHardOwner = 3, hcSoftPointer = 4, hcHardPointer = 5 };

class TsgDWGObjects final : public TsgDWGObjectWriter, public TsgDWGEntityObjects {
 public:
  explicit TsgDWGObjects(std::unique_ptr<TsgDWGEntityEncoder> entities);
  ~TsgDWGObjects() override;

  // The container's side.
  void CompleteRequired(TsgCADtoDWG& writer) override;
  void WriteObjects(TsgCADtoDWG& writer) override;
  TsgDWGHeaderHandles HeaderHandles(TsgCADtoDWG& writer) override;
  void Reset() override;
  std::vector<std::string> Warnings() const override;

  // The entity encoders' side.
  TsgCADtoDWG& Writer() override { return *w_; }
  TsgDWGBits& BeginEntity(std::int32_t type, THandle handle, const TsgDXFEntity* entity,
                          const TsgDWGExportContext& context, TsgDWGHandleArray& references) override;
  THandle HandleOf(const TsgDXFEntity& item) override;
  THandle TextStyleHandle(std::string_view name) override;
  THandle DimStyleHandle(std::string_view name) override;
  THandle BlockRecordHandle(std::string_view name) override;
  THandle MLineStyleHandle(std::string_view name) override;
  THandle ViewportEntityHeader(THandle viewport) override;

  const TsgDWGCreatedElements& CreatedElements() const { return created_; }
  // The handle an item was written with in the last save; 0 when it was not.
  THandle WrittenHandle(const TsgDXFEntity& item) const {
    if (const THandle own = item.Handle(); own != 0 && claimed_.Holder(own) == &item) return own;
    const auto it = handles_.find(&item);
    return it == handles_.end() ? 0 : it->second;
  }

 private:
  // One block as written: the model and paper spaces first, then the others.
  struct TBlockEntry {
    TsgDXFBlock* Block = nullptr;
    std::string Name;        // as the block record gives it
    std::uint8_t Space = 0;  // 2 model space, 1 the current paper space, else 0
    THandle Layout = 0;      // the layout of a layout block
  };
  // One layout object: the model layout, then the paper layouts.
  struct TLayoutEntry {
    TsgDXFLayout* Layout = nullptr;  // none for the created "Layout1"
    std::string Name;
    THandle Handle = 0;
    THandle BlockRecord = 0;
    THandle FirstViewport = 0;
    std::int32_t TabOrder = 0;
  };

  TsgDXFConverter& Conv() const;
  THandle NewHandle();
  // Takes `handle` for the save when no written object has it yet.
  bool Claim(THandle handle, const TsgDXFEntity* item);
  THandle AddCreatedElement(std::string_view name, std::int32_t type, THandle associated = 0, THandle handle = 0);
  // The handle to write for a reference: the item's (HandleOf); without an
  // item, the created element of `type` (of that name when there are several).
  // With `allocate` a reference to nothing gets a new created element; with
  // `mustExist` a reference to nothing is "Handle is invalid".
  THandle ResolveHandle(const TsgDXFEntity* item, std::string_view name, std::int32_t type, bool allocate = false,
                        bool mustExist = false);
  THandle CreatedHandle(std::string_view name, std::int32_t type) { return ResolveHandle(nullptr, name, type); }
  THandle ControlHandle(std::int32_t type) const;
  THandle TableHandle(TsgModelSection section);

  // Lookups in the drawing's tables and among the items made for the save.
  TsgDXFEntity* FindTableItem(TsgModelSection section, std::string_view name) const;
  TsgDXFLayer* LayerZero() const;
  THandle DefaultLayerHandle();
  THandle LineTypeHandle(std::string_view name);
  THandle EnsureAppId(std::string_view name);

  // Preparation.
  void CompleteRequiredElements();
  void CollectBlocks();
  void CollectLayouts();
  void PrepareViewportHeaders();
  void MakeTemporaryItems();

  // Common data.
  // BS type, RL size, H handle, extended data, BL reactors.
  TsgDWGBits& BeginObject(std::int32_t type, THandle handle, const TsgCADExtendedData* extendedData = nullptr,
                          std::int32_t reactors = 0);
  void WriteExtendedData(TsgDWGBits& bits, const TsgCADExtendedData* data);
  void BeginTableEntry(TsgDWGBits& bits, std::string_view name, bool flag64);
  void EntryReferences(TsgDWGHandleArray& refs, THandle control, std::string_view name);

  // Tables.
  void WriteControl(std::int32_t type, THandle handle, const std::vector<THandle>& entries,
                    const TsgDWGHandleArray& extra = {}, std::int32_t count = -1);
  void WriteAppIds();
  void WriteBlocks();
  void WriteBlockRecord(const TBlockEntry& entry);
  void WriteBlockEntity(const TBlockEntry& entry, THandle record);
  void WriteEndBlock(const TBlockEntry& entry, THandle record);
  void WriteTextStyles();
  void WriteLineTypes();
  void WriteLayers();
  void WriteVPort();
  void WriteDimStyles();
  void WriteViewportHeaders();
  void WriteStyle(const TsgDXFStyle& style);
  void WriteLineType(const TsgDXFLineType& lineType);
  std::vector<const TsgDXFLineType*> ControlLineTypes() const;
  void WriteLayer(const TsgDXFLayer& layer);
  void WriteDimStyle(const TsgDXFDimensionStyle& style);

  // Dictionaries and their objects.
  void WriteDictionaries();
  void WriteDictionary(THandle handle, THandle owner, const std::vector<std::pair<std::string, THandle>>& entries,
                       std::int32_t cloning = 1);
  void WriteMLineStyles(THandle dictionary);
  void WriteLayouts(THandle dictionary);
  void WriteScales(THandle dictionary);
  void WriteVariables(THandle dictionary);
  void WriteDrawingProperties(THandle handle, THandle owner);
  void WriteWipeoutVariables(THandle handle, THandle owner);
  void WriteRasterVariables(THandle handle, THandle owner);
  void WriteImageDefinitions(THandle dictionary);
  void WriteImageDefinition(const TsgDXFImageDef& definition, THandle dictionary);

  TsgCADtoDWG* w_ = nullptr;
  std::unique_ptr<TsgDWGEntityEncoder> entities_;
  TsgDWGCreatedElements created_;
  std::unordered_map<const TsgDXFEntity*, THandle> handles_;
  // Every handle given out in the save, with the item written under it.
  TWrittenHandles claimed_;

  std::vector<TBlockEntry> blocks_;
  std::vector<TLayoutEntry> layouts_;
  std::unordered_map<const TsgDXFBlock*, THandle> endBlocks_;
  THandle modelRecord_ = 0, paperRecord_ = 0;
  THandle currentViewportHeader_ = 0;
  // Application identifiers by upper-cased name, in the order first asked for.
  std::vector<std::pair<std::string, THandle>> appIds_;

  // Items made for the save, freed after it.
  std::unique_ptr<TsgDXFLayer> layerZero_;
  std::unique_ptr<TsgDXFLineType> byLayer_, byBlock_;
  std::unique_ptr<TsgDXFStyle> standardStyle_;
  std::unique_ptr<TsgDXFDimensionStyle> standardDimStyle_;
  std::unique_ptr<TsgDXFVport> activeVPort_;
  std::unique_ptr<TsgDXFBlock> paperBlock_, modelBlock_;
  // The overall viewport made for the current paper layout's block; it is in
  // the block only while the objects are written.
  TsgDXFBlock* viewportBlock_ = nullptr;
  std::unique_ptr<TsgDXFEntity> addedViewport_;

  std::unordered_map<std::int32_t, THandle> controls_;
  TsgDWGHeaderHandles header_;
  void FillHeaderHandles();
};

}  // namespace kestrane
