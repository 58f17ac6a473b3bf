// The kestrane program.
#include <unistd.h>

#include <iostream>

#include "cli/cli_app.h"

int main(int argc, char** argv) {
  const kestrane::TConsole console{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
  return kestrane::RunKestrane(argc, argv, kestrane::StandardEngines(), console);
}
