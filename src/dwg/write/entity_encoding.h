// What the object writer of a DWG 2000 file and the entity encoders give each
// other: the per-entity export context, the object writer's services to the
// encoders (common entity data, handles of table entries and objects), and the
// encoders' side (the entities of a block, written between BLOCK and ENDBLK).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dwg/write/cad_to_dwg.h"
#include "model/core/types.h"

namespace kestrane {

class TsgDWGBits;
class TsgDXFBlock;
class TsgDXFEntity;

// Where an entity is written.
struct TsgDWGExportContext {
  THandle Owner = 0;          // block record, polyline or insert; written only when Space is 0
  std::uint8_t Space = 0;     // 0 in a block (owner written), 1 paper space, 2 model space
  THandle Previous = 0;       // the entity before it in its owner's list, 0 for the first
  THandle Next = 0;           // the entity after it, 0 for the last
  std::int32_t ParentType = 0;            // vertices: the DWG type of their polyline
  const TsgDXFEntity* Parent = nullptr;   // vertices, attributes, sequence ends: their owner entity
  std::int32_t ForcedType = 0;            // a type to use instead of the kind's (0 none)
  bool Force = false;                     // the forced type wins over every other choice
};

// The object writer's side, used by the entity encoders.
class TsgDWGEntityObjects {
 public:
  virtual ~TsgDWGEntityObjects() = default;

  virtual TsgCADtoDWG& Writer() = 0;

  // Begins an entity object: BS type, RL size, H own handle, the extended data
  // of `entity`, then the common entity data (defaults when `entity` is null:
  // ByLayer colour, scale 1, modes 0, line weight code 29). The common
  // references (owner in block mode, extension dictionary, previous and next,
  // layer, linetype for mode 3) are appended to `references`, in order; the
  // encoder appends its own after them and ends the object with
  // Writer().EndObject(references).
  virtual TsgDWGBits& BeginEntity(std::int32_t type, THandle handle, const TsgDXFEntity* entity,
                                  const TsgDWGExportContext& context, TsgDWGHandleArray& references) = 0;

  // The handle an item (entity, table entry, object) is written with: its own,
  // or a new one for the write when it has none or an earlier written object
  // took it. The same item always gets the same answer within one save.
  virtual THandle HandleOf(const TsgDXFEntity& item) = 0;

  // Table entries and objects by name, without regard to case; 0 when none.
  virtual THandle TextStyleHandle(std::string_view name) = 0;
  virtual THandle DimStyleHandle(std::string_view name) = 0;
  virtual THandle BlockRecordHandle(std::string_view name) = 0;
  virtual THandle MLineStyleHandle(std::string_view name) = 0;

  // The viewport entity header made for a viewport entity (by the viewport's
  // handle); 0 when there is none.
  virtual THandle ViewportEntityHeader(THandle /*viewport*/) { return 0; }
};

// The entity encoders' side, used by the object writer. Without an encoder the
// object writer writes every block empty.
class TsgDWGEntityEncoder {
 public:
  virtual ~TsgDWGEntityEncoder() = default;

  // The handles of the first and the last object that the block's entities are
  // written as (an entity written through replacement counts by its first and
  // last member); {0, 0} for a block without entities. Asked before the block
  // record is written; WriteEntities then uses the same handles.
  virtual std::pair<THandle, THandle> EntityRange(TsgDWGEntityObjects& objects, const TsgDXFBlock& block) = 0;

  // Writes every entity of the block in order. `owner` is the block record's
  // handle; `space` 0 for a block, 1 for the current paper space, 2 for model space.
  virtual void WriteEntities(TsgDWGEntityObjects& objects, const TsgDXFBlock& block, THandle owner,
                             std::uint8_t space) = 0;

  // Forgets what an earlier save made (run before each save).
  virtual void Reset() {}

  // Findings of the save so far, for the file's warnings ("ACAD_PROXY_ENTITY
  // written as invisible points: 2"); asked after the objects are written.
  virtual std::vector<std::string> Warnings() const { return {}; }
};

}  // namespace kestrane
