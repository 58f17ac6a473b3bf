// The DWG drawing image: loads a DWG file into a drawing database.
#include "dwg/dwg_image.h"

#include "model/core/model_error.h"

namespace kestrane {

void TsgDWGImage::LoadFromStream(std::string_view) { throw ENotAvailable("DWG reading is not available yet"); }

}  // namespace kestrane
