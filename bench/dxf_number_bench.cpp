// Speed of the DXF number primitives: parsing value lines and formatting reals and handles.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/read/dxf_pair_reader.h"
#include "dxf/write/dxf_writer_output.h"

namespace kestrane {
namespace {

// Value texts as drawings write them: coordinates, angles, scales, exponents.
const std::vector<std::string_view> kRealTexts = {
    "0.0", "1.0", "120.0", "-35.25", "3.141592653589793", "0.000123456789012", "1.0E-12",
    "2.5E+20", "  17.5  ", "1234567.890123", "-0.5", "90.0"};
// Some texts carry leading blanks, as DXF value lines may be padded to a fixed width, so skipping
// them is part of what is measured.
const std::vector<std::string_view> kIntegerTexts = {"0", "     1", "   256", "-2", "70", "1048576", " 32767"};
// Hexadecimal texts from one digit up to sixteen, the longest being the largest signed 64-bit
// value.
const std::vector<std::string_view> kHandleTexts = {"1F", "2A3", "FFFF", "1", "7FFFFFFFFFFFFFFF", "C0FFEE"};

// Each iteration parses the whole list. Both the return value and the parsed number go to
// DoNotOptimize, so the compiler cannot drop either as unused.
void BM_ParseDxfFloat(benchmark::State& state) {
  double value = 0;
  for (auto _ : state)
    for (std::string_view text : kRealTexts) {
      benchmark::DoNotOptimize(ParseDxfFloat(text, value));
      benchmark::DoNotOptimize(value);
    }
  // An item is one text, not one pass over the list: 10 iterations over the 12 texts count as 120
  // items.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRealTexts.size()));
}
BENCHMARK(BM_ParseDxfFloat);

// Works like BM_ParseDxfFloat, with a 32-bit result and the integer texts.
void BM_ParseDxfInteger(benchmark::State& state) {
  std::int32_t value = 0;
  for (auto _ : state)
    for (std::string_view text : kIntegerTexts) {
      benchmark::DoNotOptimize(ParseDxfInteger(text, value));
      benchmark::DoNotOptimize(value);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kIntegerTexts.size()));
}
BENCHMARK(BM_ParseDxfInteger);

// The result is a THandle, so the sixteen-digit text is parsed along with the short ones.
void BM_ParseDxfHandle(benchmark::State& state) {
  THandle value = 0;
  for (auto _ : state)
    for (std::string_view text : kHandleTexts) {
      benchmark::DoNotOptimize(ParseDxfHandle(text, value));
      benchmark::DoNotOptimize(value);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kHandleTexts.size()));
}
BENCHMARK(BM_ParseDxfHandle);

void BM_AppendDxfReal(benchmark::State& state) {
  // Mostly the numbers behind kRealTexts, plus 1.0 / 3.0, which has no finite decimal form and
  // must be rounded when written.
  const std::vector<double> values = {0.0, 1.0, 120.0, -35.25, 3.141592653589793, 0.000123456789012,
                                      1e-12, 2.5e20, 1234567.890123, -0.5, 1.0 / 3.0, 90.0};
  std::string out;
  for (auto _ : state) {
    // Clearing the string in practice keeps its capacity, so after the first iteration the loop
    // measures formatting and appending rather than allocation.
    out.clear();
    for (double value : values) AppendDxfReal(out, value);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_AppendDxfReal);

// Coordinates as drawings hold them: all 15 digits, few decimals, integers.
void BM_FormatDxfRealCoordinates(benchmark::State& state) {
  std::vector<double> values;
  // Gives 192 values, three for each i. For i = 1 they are 1.234567890123, 1000.25 and 10.0.
  for (int i = 0; i < 64; ++i) {
    values.push_back(i * 1.234567890123);
    values.push_back(1000.0 + i * 0.25);
    values.push_back(i * 10.0);
  }
  // One stack buffer serves all values, each overwriting the one before, so unlike
  // BM_AppendDxfReal no string handling is timed.
  char text[kMaxDxfRealLength];
  bool finite = true;
  for (auto _ : state)
    for (double value : values) {
      benchmark::DoNotOptimize(FormatDxfReal(text, value, finite));
      benchmark::DoNotOptimize(text);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_FormatDxfRealCoordinates);

void BM_AppendDxfHandle(benchmark::State& state) {
  // The same six handles as in kHandleTexts, here as numbers, so parsing and formatting can be
  // compared on equal data.
  const std::vector<THandle> handles = {0x1F, 0x2A3, 0xFFFF, 1, 0x7FFFFFFFFFFFFFFF, 0xC0FFEE};
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (THandle handle : handles) AppendDxfHandle(out, handle);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(handles.size()));
}
BENCHMARK(BM_AppendDxfHandle);

}  // namespace
}  // namespace kestrane
