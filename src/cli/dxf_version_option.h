// The names the command line accepts for a DXF version to write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/core/types.h"

namespace kestrane {

// "R12", "2018", or the version text of such files ("AC1009", "AC1032"), in any case.
std::optional<TsgCADFileVersion> ParseDxfVersion(std::string_view text);

// "R9, R10, ..., 2018 (or AC1004, ..., AC1032)" for usage texts and messages.
std::string DxfVersionChoices();

}  // namespace kestrane
