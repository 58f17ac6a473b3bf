// The paged container of DWG 2004 files.
#include "dwg/container/container_image.h"

#include <string>

#include "model/core/model_error.h"
#include "model/core/types.h"

namespace kestrane {

TdwgContainerImage ReadR2004Container(std::span<const std::uint8_t>) {
  throw ENotAvailable("DWG " + ReleaseLabel(acR2004) + " reading is not available yet");
}

}  // namespace kestrane
