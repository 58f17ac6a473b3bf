// The database's standard containers, indexed by TsgModelSection.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrane {

enum TsgModelSection : std::uint8_t {
#define X(name, value, text) name = value,
#include "model/core/standard_sections.def"
#undef X
};
inline constexpr int kModelSectionCount = 14;

// "TABLES", "LTYPE", "LAYOUTS" ...
std::string_view ModelSectionName(TsgModelSection section);

}  // namespace kestrane
