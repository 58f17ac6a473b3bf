// Surfaces (PLANESURFACE, EXTRUDEDSURFACE, LOFTEDSURFACE, REVOLVEDSURFACE,
// SWEPTSURFACE): ACIS entities like solids, shown by the wireframe of their
// edges. What the surface was made from (profile, path, options) is not kept.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/entities/acis_entities.h"

namespace kestrane {

enum class TsgSurfaceType : std::uint8_t { Plane, Extruded, Lofted, Revolved, Swept };

std::string_view SurfaceDxfName(TsgSurfaceType type);

class TsgCADModelerSurface : public TsgDXFACISEntity {
 public:
  explicit TsgCADModelerSurface(TsgSurfaceType type = TsgSurfaceType::Plane) : Type(type) {}
  TsgEntityKind EntityKind() const override { return ekModelerSurface; }
  std::string_view DxfTypeName() const override { return SurfaceDxfName(Type); }

  TsgSurfaceType Type;
  std::int32_t UIsolines = 6;  // 71
  std::int32_t VIsolines = 6;  // 72
};

}  // namespace kestrane
