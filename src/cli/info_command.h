// The info command: loads one drawing and reports what it holds.
#pragma once

#include <string>

#include "cli/cli_app.h"

namespace kestrane {

// `header`: also report the header variables the drawing keeps (the JSON
// report gets a "header" object, null when the load failed before the header).
int RunInfo(const std::string& file, bool json, const TEngineFactory& engines, const TConsole& console,
            bool header = false);

}  // namespace kestrane
