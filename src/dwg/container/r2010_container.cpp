// The paged container of DWG 2010 and 2013 files.
#include "dwg/container/container_image.h"

#include <string>

#include "model/core/types.h"
#include "model/core/model_error.h"

namespace kestrane {

TdwgContainerImage ReadR2010Container(std::span<const std::uint8_t>, TsgCADFileVersion version) {
  throw ENotAvailable("DWG " + ReleaseLabel(version) + " reading is not available yet");
}

}  // namespace kestrane
