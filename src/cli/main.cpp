// The kestrane program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "cli/cli_app.h"
#include "model/core/drawing_release.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESTRANE_CHECKS_LEAKS 1
#else
#define KESTRANE_CHECKS_LEAKS 0
#endif

int main(int argc, char** argv) {
  // A closed drawing is freed in the background while the next file is
  // read, and the last one is left to the system when the program ends:
  // taking a large drawing apart item by item takes longer than building it.
  // Builds that check for leaks free everything before exit.
  if (!KESTRANE_CHECKS_LEAKS) kestrane::SetDrawingRelease(kestrane::TsgDrawingRelease::drBackground);
  const kestrane::TConsole console{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1, &std::cin};
  const int status = kestrane::RunKestrane(argc, argv, kestrane::StandardEngines(), console);
  if (KESTRANE_CHECKS_LEAKS) return status;
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}
