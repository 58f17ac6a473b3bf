// Speed of reading DXF group-code pairs: ASCII and binary streams of LINE entities.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "dxf/read/dxf_binary_reader.h"
#include "dxf/read/dxf_pair_reader.h"

namespace kestrane {
namespace {

constexpr int kLines = 20000;

// An ENTITIES section of LINE entities with handle, layer and two points.
std::string AsciiLines() {
  std::string text = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  for (int i = 0; i < kLines; ++i) {
    text += "  0\r\nLINE\r\n  5\r\n" + std::to_string(0x100 + i) + "\r\n  8\r\nWalls\r\n";
    text += " 10\r\n" + std::to_string(i * 0.25) + "\r\n 20\r\n12.5\r\n 30\r\n0.0\r\n";
    text += " 11\r\n" + std::to_string(i * 0.25 + 3.0) + "\r\n 21\r\n-7.125\r\n 31\r\n0.0\r\n";
  }
  return text + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
}

void AppendCode(std::string& out, int code) {
  out += static_cast<char>(code & 0xFF);
  out += static_cast<char>(code >> 8);
}
void AppendText(std::string& out, int code, const std::string& text) {
  AppendCode(out, code);
  out += text;
  out += '\0';
}
void AppendDouble(std::string& out, int code, double value) {
  AppendCode(out, code);
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);  // little-endian hosts only, as the format
  out.append(bytes, sizeof value);
}

// The same section in the binary form, after its sentinel.
std::string BinaryLines() {
  std::string out;
  AppendText(out, 0, "SECTION");
  AppendText(out, 2, "ENTITIES");
  for (int i = 0; i < kLines; ++i) {
    AppendText(out, 0, "LINE");
    AppendText(out, 5, std::to_string(0x100 + i));
    AppendText(out, 8, "Walls");
    AppendDouble(out, 10, i * 0.25);
    AppendDouble(out, 20, 12.5);
    AppendDouble(out, 30, 0.0);
    AppendDouble(out, 11, i * 0.25 + 3.0);
    AppendDouble(out, 21, -7.125);
    AppendDouble(out, 31, 0.0);
  }
  AppendText(out, 0, "ENDSEC");
  AppendText(out, 0, "EOF");
  return out;
}

// Reads every pair and fetches each value as its code's kind, as the loaders do.
void ReadAll(TdxfReader& reader) {
  for (reader.Next(); !reader.IsEndOfData(); reader.Next()) {
    switch (DxfValueKindOf(reader.Code)) {
      case TdxfValueKind::vkFloat:
        benchmark::DoNotOptimize(reader.GetFloat());
        break;
      case TdxfValueKind::vkInteger:
        benchmark::DoNotOptimize(reader.GetInteger());
        break;
      case TdxfValueKind::vkHandle:
        benchmark::DoNotOptimize(reader.GetHandle());
        break;
      case TdxfValueKind::vkText:
        benchmark::DoNotOptimize(reader.GetString().size());
        break;
    }
  }
}

void BM_AsciiPairs(benchmark::State& state) {
  const std::string data = AsciiLines();
  for (auto _ : state) {
    TdxfReader reader(data);
    ReadAll(reader);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_AsciiPairs);

void BM_BinaryPairs(benchmark::State& state) {
  const std::string data = BinaryLines();
  for (auto _ : state) {
    TdxfBinReader reader(data, 2);
    ReadAll(reader);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_BinaryPairs);

// The pairs of a whole drawing named by KESTRANE_BENCH_DXF (an ASCII DXF, e.g.
// one of make_bench_drawing.py): the stream as the loader meets it.
void BM_FilePairs(benchmark::State& state) {
  const char* path = std::getenv("KESTRANE_BENCH_DXF");
  if (!path) {
    state.SkipWithError("set KESTRANE_BENCH_DXF to an ASCII DXF file");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    TdxfReader reader(data);
    ReadAll(reader);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_FilePairs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrane
