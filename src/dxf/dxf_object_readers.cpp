// Readers of the non-graphical objects of the OBJECTS section.
#include "dxf/dxf_objects.h"

namespace kestrane {

std::unique_ptr<TdxfObject> CreateObjectReader(std::string_view) { return nullptr; }

}  // namespace kestrane
