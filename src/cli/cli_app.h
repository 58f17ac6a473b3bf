// The kestrane command line: argument parsing and the dispatch to its commands.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "app/engine_factory.h"

namespace kestrane {

// Where a command writes: reports on Out, failures, warnings and progress on
// Err; the progress line only when Err is a terminal.
struct TConsole {
  std::ostream& Out;
  std::ostream& Err;
  bool ErrIsTerminal = false;
  // Standard input, for a list of inputs given as "--files-from -" (none:
  // that list is empty).
  std::istream* In = nullptr;
};

// Exit statuses of the program.
enum TExitStatus : int { esOk = 0, esFailed = 1, esUsage = 2 };

// The program's version, one line ("kestrane 0.1.0").
std::string VersionLine();

// Runs `kestrane` with its arguments (argv[0] is the program) and returns the
// exit status.
int RunKestrane(int argc, const char* const* argv, const TEngineFactory& engines, const TConsole& console);

}  // namespace kestrane
