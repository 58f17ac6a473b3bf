// The kestrane command line: argument parsing and the dispatch to its commands.
#pragma once

#include <ostream>

#include "app/engine_factory.h"

namespace kestrane {

// Where a command writes: reports on Out, failures, warnings and progress on
// Err; the progress line only when Err is a terminal.
struct TConsole {
  std::ostream& Out;
  std::ostream& Err;
  bool ErrIsTerminal = false;
};

// Exit statuses of the program.
enum TExitStatus : int { esOk = 0, esFailed = 1, esUsage = 2 };

// Runs `kestrane` with its arguments (argv[0] is the program) and returns the
// exit status.
int RunKestrane(int argc, const char* const* argv, const TEngineFactory& engines, const TConsole& console);

}  // namespace kestrane
