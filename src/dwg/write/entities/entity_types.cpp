// The kind table of the AutoCAD 2000 entity writer and the type choice.
#include "dwg/write/entities/entity_types.h"

#include "dwg/write/entities/entity_layouts.h"
#include "model/entities/arc_dimensions.h"
#include "model/entities/dimension_entity.h"
#include "model/entities/hatch.h"
#include "model/entities/insert_entities.h"
#include "model/entities/polyline_entities.h"

namespace kestrane {

namespace {

using enum TsgDWGRoad;

// Each row gives the kind, its fixed type number, its class name and its road. Type 0 with a class
// name means that the number comes from the writer's ClassNumber; type 0 without one leaves the
// kind to the context's forced type. The numbers for polylines, inserts and dimensions are
// starting values that DwgEntityType refines.
constexpr TsgDWGKindType kKindTypes[] = {
    {ekPoint, 27, "", wrObject},
    {ekLine, 19, "", wrObject},
    {ekSolid, 31, "", wrObject},
    {ekTrace, 32, "", wrObject},
    {ekCircle, 18, "", wrObject},
    {ekArc, 17, "", wrObject},
    {ekEllipse, 35, "", wrObject},
    {ekPolyline, 15, "", wrObject},
    {ekLWPolyline, 77, "", wrObject},
    {ekFlatPoly, 77, "", wrReplacement},
    {ekFlatPoly3D, 77, "", wrReplacement},
    {ekSpline, 36, "", wrObject},
    {ekHelix, 36, "", wrObject},
    {ekLeader, 45, "", wrObject},
    {ekInsert, 7, "", wrObject},
    {ekAcadTable, 7, "", wrObject},
    {ekDimension, 21, "", wrObject},
    {ekTolerance, 46, "", wrObject},
    {ekMText, 44, "", wrObject},
    {ekShape, 33, "", wrObject},
    {ekText, 1, "", wrObject},
    {ekAttdef, 3, "", wrObject},
    {ekAttrib, 2, "", wrObject},
    {ek3dFace, 28, "", wrObject},
    {ekImage, 0, "IMAGE", wrObject},
    {ekViewport, 34, "", wrObject},
    {ekRegion, 37, "", wrReplacement},
    {ekBody, 39, "", wrReplacement},
    {ek3dSolid, 38, "", wrReplacement},
    {ekBrepIndexFace, 38, "", wrReplacement},
    {ekPolyPolygon, 78, "", wrObject},
    {ekGradientPolygon, 78, "", wrObject},
    {ekCurvePolygon, 78, "", wrObject},
    {ekHatch, 78, "", wrObject},
    {ekMPolygon, 0, "MPOLYGON", wrObject},
    {ekOle2Frame, 74, "", wrObject},
    {ekFlatHatch, 0, "", wrReplacement},
    {ekProxy, 0, "", wrReplacement},
    {ekWipeout, 0, "WIPEOUT", wrObject},
    {ekMLine, 47, "", wrObject},
    // Rays and construction lines have their own types in the format.
    {ekRay, 40, "", wrObject},
    {ekXline, 41, "", wrObject},
    // Kinds that came after AutoCAD 2000 files: their parts.
    {ekMultiLeader, 0, "", wrReplacement},
    {ekMesh, 0, "", wrReplacement},
    {ekUnderlay, 0, "", wrReplacement},
    {ekSurface, 0, "", wrReplacement},
    {ekModelerSurface, 0, "", wrReplacement},
};

}  // namespace

// The first matching row wins. The pointer leads into the constant table, so it stays valid and is
// not to be freed; a kind without a row gives null.
const TsgDWGKindType* DwgKindType(TsgEntityKind kind) {
  for (const TsgDWGKindType& row : kKindTypes)
    if (row.Kind == kind) return &row;
  return nullptr;
}

TsgDWGRoad DwgRoadOf(const TsgDXFEntity& entity) {
  const TsgDWGKindType* row = DwgKindType(entity.EntityKind());
  // A kind without a row has its parts written when the model can give them.
  if (!row) return entity.CanBuildChildGroup() ? wrReplacement : wrInvisiblePoint;
  // A solid fill of the fill class, and the dimension types that came after
  // AutoCAD 2000 files, are written as their parts.
  switch (row->Kind) {
    case ekCurvePolygon:
      // The kind alone does not tell a solid fill from other curve polygons, so the class decides.
      return dynamic_cast<const TsgCADFill*>(&entity) ? wrReplacement : row->Road;
    case ekDimension:
      return dynamic_cast<const TsgDXFDimensionExtended*>(&entity) ? wrReplacement : row->Road;
    default:
      return row->Road;
  }
}

// Starts from the kind's row and refines it by parent, flags or class; a forced type with `Force`
// set overrides the result, and a class number is looked up last. 0 means that no type was found.
std::int32_t DwgEntityType(const TsgDXFEntity& entity, const TsgDWGExportContext& context, TsgCADtoDWG& writer) {
  const TsgDWGKindType* row = DwgKindType(entity.EntityKind());
  std::int32_t type = row ? row->Type : 0;
  std::string_view className = row ? row->ClassName : std::string_view();
  // Without `Force`, the forced type only fills a gap: given 77, a proxy becomes 77 but a line
  // stays 19. With `Force`, the line becomes 77 as well.
  if (type == 0 && className.empty() && context.ForcedType != 0) type = context.ForcedType;
  const TsgEntityKind kind = entity.EntityKind();
  // Vertices are recognised by class, having no kind of their own. WriteHeavyPolyline passes its
  // own type as ParentType; the sub-objects of an insert get 0 and skip this branch.
  if (kind == ekNone && context.ParentType != 0) {
    // A vertex, by the type of its polyline.
    if (const auto* vertex = dynamic_cast<const TsgDXFVertex*>(&entity)) {
      const std::int32_t flags = vertex->Flags();
      switch (context.ParentType) {
        case kDwgPolyline2D: type = 10; break;
        case kDwgPolyline3D: type = 11; break;
        case kDwgPolygonMesh: type = 12; break;
        // kPolyfaceVertex alone gives 14; with kMeshVertex also set, or with neither, the vertex
        // is a 13.
        case kDwgPolyFace:
          // Face records carry indices and no point of their own.
          type = (flags & TsgDXFVertex::kPolyfaceVertex) && !(flags & TsgDXFVertex::kMeshVertex) ? 14 : 13;
          break;
        default: break;
      }
    }
  } else if (kind == ekPolyline) {
    const std::int32_t f = entity.Flags();
    // The first flag that matches decides when several are set. The result also becomes the
    // ParentType of the vertices, so it settles their types too.
    type = (f & TsgDXFPolyline::k3dMesh) ? kDwgPolygonMesh
         : (f & TsgDXFPolyline::kPolyfaceMesh) ? kDwgPolyFace
         : (f & TsgDXFPolyline::k3dPolyline) ? kDwgPolyline3D
                                              : kDwgPolyline2D;
  } else if (kind == ekInsert) {
    // Multiple inserts share the kind of single ones; type 8 makes WriteInsert add the grid.
    if (dynamic_cast<const TsgCADMInsert*>(&entity)) type = 8;
  } else if (kind == ekDimension) {
    type = DwgDimensionType(static_cast<const TsgDXFDimension&>(entity));
  }
  if (context.Force && context.ForcedType != 0) return context.ForcedType;
  if (type == 0 && !className.empty()) type = writer.ClassNumber(className);
  // Callers test for 0: WriteImage then writes an invisible point instead of the image.
  return type > 0 ? type : 0;
}

}  // namespace kestrane
