// Writing speed of the DWG bit codes (BD, DD, BL, H) and of framing a small object, in values or objects per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dwg/write/dwg_bits.h"

namespace {

using kestrane::TFPoint;
using kestrane::TsgDWGBits;

constexpr std::size_t kValues = 1 << 16;

// Coordinates as drawings have them: mostly full doubles, some 0.0 and 1.0.
std::vector<double> Doubles() {
  std::mt19937 rng(7);
  std::vector<double> v(kValues);
  for (double& d : v) {
    const unsigned pick = rng() % 8;
    d = pick == 0 ? 0.0 : pick == 1 ? 1.0 : static_cast<double>(rng() % 100000) / 7.0;
  }
  return v;
}

std::vector<std::int64_t> Longs() {
  std::mt19937 rng(7);
  std::vector<std::int64_t> v(kValues);
  for (auto& x : v) {
    const unsigned pick = rng() % 4;
    x = pick == 0 ? 0 : pick == 1 ? rng() % 256 : static_cast<std::int32_t>(rng());
  }
  return v;
}

template <class Write>
void Run(benchmark::State& state, Write write) {
  TsgDWGBits b;
  for (auto _ : state) {
    b.Clear();
    for (std::size_t i = 0; i < kValues; ++i) write(b, i);
    benchmark::DoNotOptimize(b.Bytes().data());
  }
  state.counters["values/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kValues), benchmark::Counter::kIsRate);
}

void BM_WriteBD(benchmark::State& state) {
  static const auto values = Doubles();
  Run(state, [](TsgDWGBits& b, std::size_t i) { b.WriteBD(values[i]); });
}
BENCHMARK(BM_WriteBD);

void BM_WriteDD(benchmark::State& state) {
  static const auto values = Doubles();
  Run(state, [](TsgDWGBits& b, std::size_t i) { b.WriteDD(values[i], values[(i + 1) % kValues]); });
}
BENCHMARK(BM_WriteDD);

void BM_WriteBL(benchmark::State& state) {
  static const auto values = Longs();
  Run(state, [](TsgDWGBits& b, std::size_t i) { b.WriteBL(values[i]); });
}
BENCHMARK(BM_WriteBL);

void BM_WriteH(benchmark::State& state) {
  static const auto values = Longs();
  Run(state, [](TsgDWGBits& b, std::size_t i) { b.WriteHandle(5, static_cast<std::uint32_t>(values[i])); });
}
BENCHMARK(BM_WriteH);

// A line as an object: type, size placeholder, handle, common data, two
// points, the size patched, three references, the MS size in front, the CRC,
// and the bytes appended to the object data.
void BM_FrameLine(benchmark::State& state) {
  static const auto values = Doubles();
  TsgDWGBits b;
  std::vector<std::uint8_t> data;
  data.reserve(64 << 20);
  std::size_t i = 0, objects = 0;
  for (auto _ : state) {
    if (data.size() > (60 << 20)) data.clear();
    b.Clear();
    b.WriteBS(19);
    b.WriteRL(0);
    b.WriteHandle(0, 0x1000 + objects);
    b.WriteB(false);     // no graphics
    b.WriteBB(0);        // entity mode
    b.WriteBL(0);        // reactors
    b.WriteB(true);      // no links
    b.WriteCMC(kestrane::ColorFromIndex(256));
    b.WriteBD(1.0);      // linetype scale
    b.WriteBB(0), b.WriteBB(0), b.WriteBS(0), b.WriteRC(29);
    b.WriteB(false);     // z are zero
    const double x0 = values[i % kValues], y0 = values[(i + 1) % kValues];
    const double x1 = values[(i + 2) % kValues], y1 = values[(i + 3) % kValues];
    b.WriteRD(x0), b.WriteDD(x1, x0), b.WriteRD(y0), b.WriteDD(y1, y0);
    b.WriteBT(0), b.WriteBE(TFPoint{0, 0, 1});
    b.PatchRL(10, static_cast<std::uint32_t>(b.BitPosition()));
    b.WriteHandle(4, 0x1F), b.WriteHandle(5, 0x10), b.WriteHandle(5, 0x14);
    b.InsertMS(0, static_cast<std::uint32_t>(b.ByteSize()));
    b.WriteCRC(0xC0C1);
    b.AppendTo(data);
    i += 4;
    ++objects;
  }
  state.counters["objects/s"] = benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameLine);

}  // namespace
