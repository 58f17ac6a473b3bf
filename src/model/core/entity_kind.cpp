// Lookups over the entity kind table and the standard section table.
#include "model/core/entity_kind.h"

#include <array>

#include "model/core/standard_section.h"

namespace kestrane {

std::string_view EntityKindDxfName(TsgEntityKind kind) {
  static const std::array<std::string_view, 256> kNames = [] {
    // The 256 slots cover each value of the one-byte kind, so indexing needs no range check; codes
    // without a table row keep an empty view.
    std::array<std::string_view, 256> names{};
#define X(name, code, dxf) names[code] = dxf;
#include "model/core/entity_kinds.def"
#undef X
    return names;
  }();
  return kNames[kind];
}

std::string_view ModelSectionName(TsgModelSection section) {
  // Texts land by position, ignoring the value column, so rows must run in value order from 0.
  static constexpr std::string_view kNames[] = {
#define X(name, value, text) text,
#include "model/core/standard_sections.def"
#undef X
  };
  return section < kModelSectionCount ? kNames[section] : std::string_view{};
}

}  // namespace kestrane
