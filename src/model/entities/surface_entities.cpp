// Surfaces: their DXF names.
#include "model/entities/surface_entities.h"

namespace kestrane {

// Maps each surface type to its DXF entity name; Plane has no case of its own and takes the
// default, PLANESURFACE.
std::string_view SurfaceDxfName(TsgSurfaceType type) {
  switch (type) {
    case TsgSurfaceType::Extruded: return "EXTRUDEDSURFACE";
    case TsgSurfaceType::Lofted: return "LOFTEDSURFACE";
    case TsgSurfaceType::Revolved: return "REVOLVEDSURFACE";
    case TsgSurfaceType::Swept: return "SWEPTSURFACE";
    default: return "PLANESURFACE";
  }
}

}  // namespace kestrane
