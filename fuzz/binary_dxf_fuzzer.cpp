// libFuzzer target: arbitrary bytes through the binary DXF reader and the DXF writers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dxf_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestrane::fuzz::LoadAndWriteDxf(std::string_view(reinterpret_cast<const char*>(data), size),
                                  kestrane::fuzz::TDxfInputForm::Binary);
  return 0;
}
