// The one-byte kind code of every model item and the lookups over its table.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrane {

enum TsgEntityKind : std::uint8_t {
#define X(name, code, dxf) name = code,
#include "model/core/entity_kinds.def"
#undef X
};

// The DXF type name a kind is read from and reported as ("" for ekNone).
std::string_view EntityKindDxfName(TsgEntityKind kind);

}  // namespace kestrane
