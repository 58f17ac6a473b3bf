// libFuzzer program of one fuzz target, named at build time by KESTRANE_FUZZ_TARGET.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_targets.h"

namespace {

const kestrane::fuzz::TFuzzTarget& Target() {
  static const kestrane::fuzz::TFuzzTarget* target = kestrane::fuzz::FuzzTargetNamed(KESTRANE_FUZZ_TARGET);
  if (!target) std::abort();
  return *target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Target().Run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
