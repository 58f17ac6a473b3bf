// The container of DWG 2007 files.
#include "dwg/container/container_image.h"

#include <string>

#include "model/core/model_error.h"
#include "model/core/types.h"

namespace kestrane {

TdwgContainerImage ReadR2007Container(std::span<const std::uint8_t>) {
  throw ENotAvailable("DWG " + ReleaseLabel(acR2007) + " reading is not available yet");
}

}  // namespace kestrane
