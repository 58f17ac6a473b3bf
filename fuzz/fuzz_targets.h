// The fuzz targets by name: the libFuzzer programs, the seed folders and the replay driver share these names.
#pragma once

#include <span>
#include <string_view>

namespace kestrane::fuzz {

struct TFuzzTarget {
  std::string_view Name;  // "<name>_fuzzer" is its program, fuzz/seeds/<name> its seeds
  void (*Run)(std::string_view data);
};

std::span<const TFuzzTarget> FuzzTargets();

// The target of a seed or regression folder name; null for other names.
const TFuzzTarget* FuzzTargetNamed(std::string_view name);

}  // namespace kestrane::fuzz
