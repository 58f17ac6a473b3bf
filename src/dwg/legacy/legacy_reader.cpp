// The reader of DWG files before R13.
#include "dwg/legacy/legacy_reader.h"

#include <string>

#include "model/core/types.h"
#include "model/core/model_error.h"

namespace kestrane {

void LoadLegacyDwg(TsgDWGImage&, std::string_view, TsgCADFileVersion version) {
  throw ENotAvailable("DWG " + ReleaseLabel(version) + " reading is not available yet");
}

}  // namespace kestrane
