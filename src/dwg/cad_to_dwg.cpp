// The DWG writer: saves a drawing database as a DWG file.
#include "dwg/cad_to_dwg.h"

#include "model/core/model_error.h"

namespace kestrane {

void TsgCADtoDWG::SaveToStream(std::ostream&, const std::filesystem::path&) {
  throw ENotAvailable("DWG writing is not available yet");
}

}  // namespace kestrane
