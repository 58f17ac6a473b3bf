// The DWG object type an entity is written as, and the road it takes: its own
// object, the members of its replacement group, or an invisible point.
#pragma once

#include <cstdint>
#include <string_view>

#include "dwg/write/entity_encoding.h"
#include "model/core/entity_kind.h"

namespace kestrane {

enum class TsgDWGRoad : std::uint8_t {
  wrObject,          // an object of its own type
  wrReplacement,     // the members of its replacement group
  wrInvisiblePoint,  // no form in an AutoCAD 2000 file
};

// One row per model kind written to AutoCAD 2000 files: a fixed object type,
// or the DXF class name of a class-based type.
struct TsgDWGKindType {
  TsgEntityKind Kind;
  std::int32_t Type;
  std::string_view ClassName;
  TsgDWGRoad Road;
};

// The row of a kind; nullptr for kinds without a form of their own (extended
// references, stray sequence ends, lights, section planes and kinds a file never holds).
const TsgDWGKindType* DwgKindType(TsgEntityKind kind);

// The road of an entity: its row, refined by its class (fills, the newer
// dimension types); a kind without a row takes its replacement group when
// the model can make one, else the invisible point.
TsgDWGRoad DwgRoadOf(const TsgDXFEntity& entity);

// The object type of an entity written as an object of its own: the kind's
// type refined by the class (polyline forms, vertices under their polyline,
// multiple inserts, the seven dimension types), the context's forced type when
// the kind has none or the context forces it; a class-based type as its class
// number. 0 when there is none.
std::int32_t DwgEntityType(const TsgDXFEntity& entity, const TsgDWGExportContext& context, TsgCADtoDWG& writer);

// Fixed object types named by the writers.
inline constexpr std::int32_t kDwgSeqend = 6;
inline constexpr std::int32_t kDwgPolyline2D = 15;
inline constexpr std::int32_t kDwgPolyline3D = 16;
inline constexpr std::int32_t kDwgPoint = 27;
inline constexpr std::int32_t kDwgPolyFace = 29;
inline constexpr std::int32_t kDwgPolygonMesh = 30;

}  // namespace kestrane
