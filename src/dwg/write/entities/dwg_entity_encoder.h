// The entity encoder of AutoCAD 2000 files: every entity of a block as its DWG objects.
#pragma once

#include <memory>

#include "dwg/write/entity_encoding.h"

namespace kestrane {

std::unique_ptr<TsgDWGEntityEncoder> CreateDwgEntityEncoder();

}  // namespace kestrane
