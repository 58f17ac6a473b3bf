// The DXF drawing image: loads a DXF file into a drawing database.
#include "dxf/dxf_image.h"

#include "model/model_error.h"

namespace kestrane {

void TsgCADdxfImage::LoadFromStream(std::string_view) { throw ENotAvailable("DXF reading is not available yet"); }

}  // namespace kestrane
