// The fuzz targets by name: the libFuzzer programs, the seed folders and the replay driver share these names.
#include "fuzz_targets.h"

#include "dwg_fuzz_entry.h"
#include "dxf_fuzz_entry.h"

namespace kestrane::fuzz {

namespace {

// Binds each target name to a function taking one input buffer, and finds targets by that name.
// Captureless lambdas convert to the plain function pointer and fix the form or reader path; the
// decoders already have the right signature and are listed directly.
constexpr TFuzzTarget kTargets[] = {
    {"ascii_dxf", [](std::string_view d) { LoadAndWriteDxf(d, TDxfInputForm::Ascii); }},
    {"binary_dxf", [](std::string_view d) { LoadAndWriteDxf(d, TDxfInputForm::Binary); }},
    {"r2000_dwg", [](std::string_view d) { LoadDwgBehindVersion(d, TDwgReaderPath::R2000); }},
    {"paged_dwg", [](std::string_view d) { LoadDwgBehindVersion(d, TDwgReaderPath::Paged); }},
    {"r2007_dwg", [](std::string_view d) { LoadDwgBehindVersion(d, TDwgReaderPath::R2007); }},
    {"legacy_dwg", [](std::string_view d) { LoadDwgBehindVersion(d, TDwgReaderPath::Legacy); }},
    {"dwg_lz77", DecodeLz77Page},
    {"dwg2007_lz77", DecodeDwg2007Stream},
    {"dwg_reed_solomon", DecodeReedSolomon},
    {"dwg_data_storage", ReadDataStorage},
};

}  // namespace

std::span<const TFuzzTarget> FuzzTargets() { return kTargets; }

// Needs an exact, case-sensitive match. The pointer refers into the static table, so callers may
// keep it.
const TFuzzTarget* FuzzTargetNamed(std::string_view name) {
  for (const TFuzzTarget& t : kTargets)
    if (t.Name == name) return &t;
  return nullptr;
}

}  // namespace kestrane::fuzz
