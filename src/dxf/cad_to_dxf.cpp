// The DXF writer: saves a drawing database as a DXF file.
#include "dxf/cad_to_dxf.h"

#include "model/model_error.h"

namespace kestrane {

void TsgCADtoDXF::SaveToStream(std::ostream&, const std::filesystem::path&) {
  throw ENotAvailable("DXF writing is not available yet");
}

}  // namespace kestrane
