// The entity encoder's walk over a block: the objects of each entity, the
// previous and next links between them, and the object of each entity kind.
#include "dwg/write/entities/entity_writer.h"

#include "dwg/write/entities/dwg_entity_encoder.h"
#include "dwg/write/entities/entity_layouts.h"
#include "model/entities/circular_entities.h"
#include "model/entities/construction_lines.h"
#include "model/entities/dimension_entity.h"
#include "model/entities/hatch.h"
#include "model/entities/insert_entities.h"
#include "model/entities/leader_entity.h"
#include "model/entities/mline.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/ole_frame.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/raster_entities.h"
#include "model/entities/spline_entities.h"
#include "model/entities/text_entities.h"
#include "model/entities/viewport.h"
#include "model/tables/block.h"

namespace kestrane {

// Turns a block into a flat list of leaves, one per entity to write at this level, and then writes
// them in order. Handles are settled while the list is made, so EntityRange can report the first
// and last before anything is written. WriteEntities picks up the same cached plan, sends each
// leaf to one of three writers and drops the plan at the end, which also frees the groups made for
// the save. Counts of invisible points gather over the blocks until Reset, so Warnings has to be
// read before it.
std::unique_ptr<TsgDWGEntityEncoder> CreateDwgEntityEncoder() { return std::make_unique<TsgDWGEntityWriter>(); }

TsgDWGEntityWriter::~TsgDWGEntityWriter() {
  // FreePlan calls into the entities of the plan, so the model has to outlive the writer while
  // plans remain.
  for (auto& [block, plan] : plans_) FreePlan(plan);
}

void TsgDWGEntityWriter::Reset() {
  for (auto& [block, plan] : plans_) FreePlan(plan);
  plans_.clear();
  invisible_.clear();
}

std::vector<std::string> TsgDWGEntityWriter::Warnings() const {
  std::vector<std::string> out;
  // The map sorts the lines by name; a count of 3 under VERTEX gives "VERTEX written as invisible
  // points: 3".
  for (const auto& [name, count] : invisible_)
    out.push_back(name + " written as invisible points: " + std::to_string(count));
  return out;
}

TsgDWGEntityWriter::TPlan& TsgDWGEntityWriter::PlanOf(TsgDWGEntityObjects& objects, const TsgDXFBlock& block) {
  // The key is the block's address and a found plan is not compared with the block, so the block
  // must not change between EntityRange and WriteEntities. Expanding again would give temporary
  // members new handles, and the reported range would no longer match.
  if (auto it = plans_.find(&block); it != plans_.end()) return it->second;
  TPlan& plan = plans_[&block];
  plan.Leaves.reserve(static_cast<std::size_t>(block.Count()));
  for (int i = 0; i < block.Count(); ++i)
    if (TsgDXFEntity* e = block.Items(i)) Expand(objects, *e, false, false, plan, 0);
  return plan;
}

std::pair<THandle, THandle> TsgDWGEntityWriter::EntityRange(TsgDWGEntityObjects& objects,
                                                           const TsgDXFBlock& block) {
  const TPlan& plan = PlanOf(objects, block);
  // Expand adds at least one leaf for each item that is not null, so {0, 0} means a block without
  // entities.
  if (plan.Leaves.empty()) return {0, 0};
  return {plan.Leaves.front().Handle, plan.Leaves.back().Handle};
}

void TsgDWGEntityWriter::WriteEntities(TsgDWGEntityObjects& objects, const TsgDXFBlock& block, THandle owner,
                                       std::uint8_t space) {
  TPlan& plan = PlanOf(objects, block);
  // Frees the plan on every way out, exceptions included; it looks the block up again, so a plan
  // already removed is passed over.
  struct TRelease {
    TsgDWGEntityWriter& writer;
    const TsgDXFBlock& block;
    ~TRelease() {
      if (auto it = writer.plans_.find(&block); it != writer.plans_.end()) {
        writer.FreePlan(it->second);
        writer.plans_.erase(it);
      }
    }
  } release{*this, block};
  const std::size_t n = plan.Leaves.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TLeaf& leaf = plan.Leaves[i];
    TsgDWGExportContext context;
    context.Owner = owner;
    context.Space = space;
    // Neighbours are leaves, not entities, so the members of a group are linked in where their
    // entity stood. With handles 40, 41 and 52 the middle leaf gets previous 40 and next 52; the
    // outer ends get 0.
    context.Previous = i > 0 ? plan.Leaves[i - 1].Handle : 0;
    context.Next = i + 1 < n ? plan.Leaves[i + 1].Handle : 0;
    if (leaf.Road == TsgDWGRoad::wrInvisiblePoint) {
      WriteInvisiblePoint(objects, *leaf.Entity, leaf.Handle, context);
    } else if (leaf.SolidCurve) {
      // The cast relies on Expand setting SolidCurve only for circles, arcs and ellipses.
      WriteCurveAsPolyline(objects, static_cast<const TsgCADBasePolyline&>(*leaf.Entity), leaf.Handle, context);
    } else {
      WriteEntity(objects, *leaf.Entity, leaf.Handle, context, leaf.Temporary);
    }
  }
}

void TsgDWGEntityWriter::WriteEntity(TsgDWGEntityObjects& objects, TsgDXFEntity& entity, THandle handle,
                                     const TsgDWGExportContext& context, bool temporary) {
  TsgCADtoDWG& writer = objects.Writer();
  const TsgEntityKind kind = entity.EntityKind();
  // These kinds leave before the type lookup, because their own writers take over the handle and
  // context and no object may be open here by then.
  switch (kind) {
    case ekPolyline:
      return WriteHeavyPolyline(objects, static_cast<TsgDXFPolyline&>(entity), handle, context, temporary);
    case ekInsert:
    case ekAcadTable:
      return WriteInsert(objects, static_cast<TsgDXFInsert&>(entity), handle, context, temporary);
    case ekImage:
      return WriteImage(objects, static_cast<TsgDXFImageEnt&>(entity), handle, context);
    default:
      break;
  }
  const std::int32_t type = DwgEntityType(entity, context, writer);
  // Decided before BeginEntity, so no object is left open; the point takes the same handle, which
  // keeps the neighbours' links valid.
  if (type == 0) return WriteInvisiblePoint(objects, entity, handle, context);
  TsgDWGHandleArray references;
  TsgDWGBits& bits = objects.BeginEntity(type, handle, &entity, context, references);
  // Layouts that add handles or look up other objects get t; the plain ones need only the bits.
  // Each case has to fall out to EndObject, which closes the object with the collected references.
  TsgDWGLayoutTarget t{bits, references, objects, {}};
  switch (kind) {
    case ekPoint: WritePointData(bits, static_cast<const TsgDXFPoint&>(entity)); break;
    case ekLine: WriteLineData(bits, static_cast<const TsgDXFLine&>(entity)); break;
    case ekSolid:
    case ekTrace: WriteSolidData(bits, static_cast<const TsgDXFSolid&>(entity)); break;
    case ekCircle: WriteCircleData(bits, static_cast<const TsgDXFCircle&>(entity)); break;
    case ekArc: WriteArcData(bits, static_cast<const TsgDXFArc&>(entity)); break;
    case ekEllipse: WriteEllipseData(bits, static_cast<const TsgDXFEllipse&>(entity)); break;
    case ek3dFace: Write3dFaceData(bits, static_cast<const TsgDXF3dFace&>(entity)); break;
    case ekRay:
    case ekXline: WriteRayData(bits, static_cast<const TsgDXFRay&>(entity)); break;
    case ekLWPolyline: WriteLWPolylineData(bits, static_cast<const TsgDXFPolyline&>(entity)); break;
    case ekSpline:
    case ekHelix: WriteSplineData(bits, static_cast<const TsgDXFSpline&>(entity)); break;
    case ekLeader: WriteLeader(t, static_cast<const TsgDXFLeader&>(entity)); break;
    case ekDimension:
      WriteDimension(t, static_cast<const TsgDXFDimension&>(entity), type);
      break;
    case ekTolerance: WriteTolerance(t, static_cast<const TsgDXFTolerance&>(entity)); break;
    case ekMText: WriteMText(t, static_cast<const TsgDXFMText&>(entity)); break;
    case ekShape: WriteShape(t, static_cast<const TsgDXFShape&>(entity)); break;
    case ekText:
    case ekAttdef:
    case ekAttrib: WriteText(t, static_cast<const TsgDXFText&>(entity)); break;
    case ekViewport:
      WriteViewport(t, static_cast<const TsgDXFViewport&>(entity), objects.ViewportEntityHeader(handle));
      break;
    case ekPolyPolygon:
    case ekGradientPolygon:
    case ekCurvePolygon:
    case ekHatch:
    case ekMPolygon:
      // The flag has to agree with the kind: the layout casts to the multi-polygon class when it
      // is true.
      WriteHatchData(t, static_cast<const TsgCADPolyPolygon&>(entity), kind == ekMPolygon);
      break;
    case ekWipeout: WriteRasterData(t, static_cast<const TsgCADWipeout&>(entity), 0); break;
    case ekOle2Frame: WriteOle2FrameData(bits, static_cast<const TsgDXFOle2Frame&>(entity)); break;
    case ekMLine: WriteMLine(t, static_cast<const TsgCADMLine&>(entity)); break;
    default: break;
  }
  writer.EndObject(references);
}

}  // namespace kestrane
