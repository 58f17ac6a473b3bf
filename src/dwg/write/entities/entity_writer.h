// The entity encoder: the entities of a block in order, each as its object or
// objects, linked to their neighbours; compound entities with their vertices,
// attributes and sequence ends; replacement groups and invisible points.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dwg/write/entities/entity_types.h"
#include "dwg/write/entity_encoding.h"

namespace kestrane {

class TsgCADBasePolyline;
class TsgDXFImageEnt;
class TsgDXFInsert;
class TsgDXFPolyline;

class TsgDWGEntityWriter final : public TsgDWGEntityEncoder {
 public:
  ~TsgDWGEntityWriter() override;

  std::pair<THandle, THandle> EntityRange(TsgDWGEntityObjects& objects, const TsgDXFBlock& block) override;
  void WriteEntities(TsgDWGEntityObjects& objects, const TsgDXFBlock& block, THandle owner,
                     std::uint8_t space) override;
  void Reset() override;
  std::vector<std::string> Warnings() const override;

  // Writes one entity as an object of its own under `handle` (a heavy
  // polyline or an insert with attributes with its sub-objects first).
  void WriteEntity(TsgDWGEntityObjects& objects, TsgDXFEntity& entity, THandle handle,
                   const TsgDWGExportContext& context, bool temporary = false);

  // Writes `entity` as an invisible POINT under `handle`, with its common
  // properties, at its base point.
  void WriteInvisiblePoint(TsgDWGEntityObjects& objects, const TsgDXFEntity& entity, THandle handle,
                           const TsgDWGExportContext& context);

 private:
  // One object of a block's list: an entity written as itself or as an
  // invisible point, or a member of a replacement group.
  struct TLeaf {
    TsgDXFEntity* Entity = nullptr;
    THandle Handle = 0;
    TsgDWGRoad Road = TsgDWGRoad::wrObject;
    bool SolidCurve = false;   // a curve of a solid model, written as a 3D polyline
    bool Temporary = false;    // a member of a group made for this save
  };
  struct TPlan {
    std::vector<TLeaf> Leaves;
    std::vector<TsgDXFEntity*> Built;  // entities whose group was made for this save
  };

  TPlan& PlanOf(TsgDWGEntityObjects& objects, const TsgDXFBlock& block);
  void Expand(TsgDWGEntityObjects& objects, TsgDXFEntity& entity, bool inSolid, bool temporary, TPlan& plan,
              int depth);
  void FreePlan(TPlan& plan);

  void WriteHeavyPolyline(TsgDWGEntityObjects& objects, TsgDXFPolyline& e, THandle handle,
                          const TsgDWGExportContext& context, bool temporary);
  void WriteInsert(TsgDWGEntityObjects& objects, TsgDXFInsert& e, THandle handle,
                   const TsgDWGExportContext& context, bool temporary);
  void WriteImage(TsgDWGEntityObjects& objects, TsgDXFImageEnt& e, THandle handle,
                  const TsgDWGExportContext& context);
  void WriteCurveAsPolyline(TsgDWGEntityObjects& objects, const TsgCADBasePolyline& curve, THandle handle,
                            const TsgDWGExportContext& context);

  std::map<const TsgDXFBlock*, TPlan> plans_;
  std::map<std::string, int> invisible_;  // DXF name: entities written as invisible points
};

}  // namespace kestrane
