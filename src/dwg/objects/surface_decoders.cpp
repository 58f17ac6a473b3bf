// DWG decoders of the surfaces (PLANESURFACE, EXTRUDEDSURFACE, LOFTEDSURFACE,
// REVOLVEDSURFACE, SWEPTSURFACE): their solid-model data, read as for the
// other ACIS entities. What follows it (isolines, the data of how the
// surface was made) is not kept; the handles follow wherever it ends.
#include "dwg/objects/newer_kind_decoders.h"

namespace kestrane {

void TdwgSurface::ReadEntityData() {
  static_cast<TsgCADModelerSurface&>(*item_).Type = Type();
  TdwgACIS::ReadEntityData();
}

}  // namespace kestrane
