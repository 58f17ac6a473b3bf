// The reader of DWG files before R13 (Release 9 to Release 12).
#pragma once

#include <string_view>

#include "model/core/converter.h"

namespace kestrane {

class TsgDWGImage;

// Loads a drawing of version acR09, acR10 or acR12 (`data` is the whole file)
// into the image's database; the image is in loading state meanwhile.
void LoadLegacyDwg(TsgDWGImage& image, std::string_view data, TsgCADFileVersion version);

}  // namespace kestrane
