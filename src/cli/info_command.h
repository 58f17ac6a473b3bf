// The info command: loads one drawing and reports what it holds.
#pragma once

#include <string>

#include "cli/cli_app.h"

namespace kestrane {

int RunInfo(const std::string& file, bool json, const TEngineFactory& engines, const TConsole& console);

}  // namespace kestrane
